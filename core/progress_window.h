#pragma once

#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/timer.h"

#include <QString>

#include <cstdint>

// The action the progress window knows: compacting the catalogue.
constexpr int16_t ActionCompactDatabase = 1;

// A small modal window that runs an action behind "Compacting main
// database...": it cannot be closed by the user, starts the work on a timer
// once it is on the screen and closes itself shortly after the work is done.
class frmPerformAction : public Form {
public:
    frmPerformAction();

    Label lblAction{*this, "lblAction"};
    Timer tmrStart{*this, "tmrStart"};
    Timer tmrControl{*this, "tmrControl"};
    Timer tmrUnload{*this, "tmrUnload"};

    // Runs an action behind the window, shown modally and owned by
    // CalledFromWhichForm; returns when the window has closed. For action 1
    // bP1 says whether to reopen the catalogue, sP1 and sP2 are the filter
    // and sort texts of the reopened title recordset; iP1 is not used. Any
    // other action returns at once without showing anything.
    static void PerformAction(int16_t iWhichAction, Form* CalledFromWhichForm, bool bP1, const QString& sP1,
                              const QString& sP2, int16_t iP1);

    bool Done() const { return m_bDone; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

private:
    void tmrStart_Timer();
    void tmrControl_Timer();
    void tmrUnload_Timer();

    int16_t m_iWhichAction = 0;
    bool m_bP1 = false;
    QString m_sP1;
    QString m_sP2;
    int16_t m_iP1 = 0;
    bool m_bDone = false;
};

// Closes the catalogue, compacts it into "data.compacted" beside it, puts
// the copy in its place and, with bReopen, opens the catalogue and the title
// recordset again (over gSQL, with the given filter and sort texts). Engine
// errors of the compaction are shown in one "Error compacting database" box
// and leave the file as it was; an error while reopening is shown as well.
void CompactMainDatabase(bool bReopen, const QString& sFilter, const QString& sSort);

// Removes the window's Close command (its system menu's item at position 6),
// which also disables the title bar's close button. False does nothing.
void DisableCloseButton(Form& frm, bool bDisable);
