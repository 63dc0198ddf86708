#pragma once

#include <QString>

#include "platform/dao/dao.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/text_box.h"

// The track-names and listing editor: a small modal text editor that the
// title editor opens from its tracks button. In the track mode it edits the
// title's track names, one per line; in the listing mode the free-text
// listing. It writes nothing to the catalogue: OK and Cancel only hide it,
// and the title editor's save reads Text1. It keeps one text per mode for as
// long as it stays loaded (until the title editor closes).
//
// The mode follows the title editor's tracks button: the listing mode while
// its caption equals frmEdit::ListingCaption, the track mode otherwise.
class frmTracksListing : public Form {
public:
    frmTracksListing();

    TextBox Text1{*this, "Text1", -1, true, 3};

    // The text held for a mode, when there is one to save: read from the
    // catalogue or shown in this session. Without one the stored tracks or
    // listing must stay as they are.
    bool HeldText(bool listing, QString& text) const;
    CommandButton cmdOK{*this, "cmdOK"};
    CommandButton cmdCancel{*this, "cmdCancel"};
    CommandButton cmdRestore{*this, "cmdRestore"};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRestore_Click();
    // Whether the title editor's tracks button asks for the listing.
    static bool ListingMode();
    static QString CurrentModeCaption();
    // Reads a mode's stored text into its held text.
    void LoadStored(bool listing);
    // The window hides: the text shown goes into the held text of its mode.
    void KeepShownText();

    dao::RecordsetPtr m_rs;
    QString m_sOriginal;      // the track mode's text as loaded (Restore puts it back)
    QString m_sOriginalListing; // the same for the listing mode
    QString m_sOnActivate;    // as at the last show (Cancel puts it back)
    QString m_sLastMode;      // the tracks button's caption at load or the last mode change
    QString m_sTracksTitle;
    QString m_sListingTitle;
    QString m_sTracks;        // held for the track mode
    QString m_sListing;       // held for the listing mode
    bool m_bTracksHeld = false;  // m_sTracks was read or shown
    bool m_bListingHeld = false; // m_sListing was read or shown
    bool m_bShownListing = false; // the mode of the current showing
    bool m_bActivated = false; // this showing's activation has run
};
