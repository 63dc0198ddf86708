#pragma once

#include "core/startup_status.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/timer.h"

// The splash window: the program's picture, the progress texts of start-up and
// the maker's addresses; it stays on top and unloads itself 2.5 s after start-up.
class frmSplash : public Form {
public:
    frmSplash();

    PictureBox picSplash{*this, "picSplash"};
    Label lblStatus{picSplash, "lblStatus"};
    Label lblCreatedBy{picSplash, "lblCreatedBy"};
    Label lblWebsite{picSplash, "lblWebsite"};
    Label lblEmail{picSplash, "lblEmail"};
    Timer Timer1{*this, "Timer"};

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // Whoever listened to the progress texts before the window took them.
    StartupStatusSink previousSink_;
};
