/*
 * Compacts the main database while a small modal window shows that work is going on. Three timers
 * lead through it: tmrStart does the work after 180 ms, tmrControl looks for m_bDone every 100 ms,
 * and tmrUnload closes the window 500 ms after that. The delay before the work gives the window
 * time to appear.
 */
#include "core/progress_window.h"

#include "core/catalog_db.h"
#include "core/catalog_recovery.h"
#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/win/menu.h"
#include "platform/win/window_api.h"

namespace {

constexpr int kPx = TwipsPerPixel;

} // namespace

frmPerformAction::frmPerformAction()
{
    SetCaption(QString());
    Move(Left(), Top(), 300 * kPx, 84 * kPx);
    lblAction.SetCaption(QStringLiteral("Compacting main database..."));
    lblAction.SetAlignment(2);
    lblAction.Move(12 * kPx, 22 * kPx, 270 * kPx, 18 * kPx);

    tmrStart.SetInterval(180);
    tmrControl.SetInterval(100);
    // Stays off until tmrControl has seen m_bDone, so the window does not close before the work is
    // over.
    tmrUnload.SetEnabled(false);
    tmrUnload.SetInterval(500);
    tmrStart.Tick = [this] { tmrStart_Timer(); };
    tmrControl.Tick = [this] { tmrControl_Timer(); };
    tmrUnload.Tick = [this] { tmrUnload_Timer(); };
}

void frmPerformAction::PerformAction(int16_t iWhichAction, Form* CalledFromWhichForm, bool bP1, const QString& sP1,
                                     const QString& sP2, int16_t iP1)
{
    if (iWhichAction != ActionCompactDatabase)
        return;
    frmPerformAction& f = Forms::Get<frmPerformAction>();
    // The values are stored before Show, since tmrStart reads them while the modal call is still
    // running.
    f.m_iWhichAction = iWhichAction;
    f.m_bP1 = bP1;
    f.m_sP1 = sP1;
    f.m_sP2 = sP2;
    f.m_iP1 = iP1;
    f.Show(vbModal, CalledFromWhichForm);
    // The window has normally unloaded itself by now.
    if (Forms::IsLoaded<frmPerformAction>()) {
        Forms::Get<frmPerformAction>().m_bDone = true;
        Forms::Unload<frmPerformAction>();
    }
}

void frmPerformAction::Form_Load()
{
    m_bDone = false;
    DisableCloseButton(*this, true);
}

void frmPerformAction::Form_QueryUnload(int& cancel, int unloadMode)
{
    // Its Close command is gone: the user cannot close it, only the work can.
    if (unloadMode == vbFormControlMenu)
        cancel = 1;
}

void frmPerformAction::tmrStart_Timer()
{
    // Stopped before the work: a message box in there handles events, and another tick would start
    // a second compaction.
    tmrStart.SetEnabled(false);
    ResumeNext([this] {
        if (m_iWhichAction == ActionCompactDatabase)
            CompactMainDatabase(m_bP1, m_sP1, m_sP2);
    });
    // Stands outside ResumeNext, so it is set after an error too; otherwise the window would never
    // close itself.
    m_bDone = true;
}

void frmPerformAction::tmrControl_Timer()
{
    if (m_bDone) {
        tmrControl.SetEnabled(false);
        tmrUnload.SetEnabled(true);
    }
}

void frmPerformAction::tmrUnload_Timer()
{
    tmrUnload.SetEnabled(false);
    Forms::Unload(*this);
}

void CompactMainDatabase(bool bReopen, const QString& sFilter, const QString& sSort)
{
    ResumeNext([] {
        if (gDatabase && gDatabase->IsOpen())
            gDatabase->Close();
        gDatabase.reset();
        // Through a link: compact beside the file it points at and replace
        // that file, so the link stays.
        const QString catalog = CatalogRealPath();
        const QString compacted = CompactionFilePathFor(catalog);
        // The catalogue opened, so a compaction file an earlier run left is
        // superseded by the one made now.
        RemoveStaleCompaction(compacted);
        const QString result = CompactDatabaseFile(catalog, compacted, gDatabasePassword);
        // An empty result means success; otherwise it is the error text, and the catalogue file is
        // not replaced.
        if (!result.isEmpty())
            MsgBox(result, vbCritical, QStringLiteral("Error compacting database"));
        else if (FileExists(compacted))
            ReplaceWithCompacted(compacted, catalog);
    });
    if (!bReopen)
        return;
    // Runs after a failed compaction as well, so the catalogue is opened again in either case.
    try {
        OpenMainDatabase();
        gTitles.reset();
        gTitles = gDatabase->OpenRecordset(gSQL, gSQLParams, dao::dbOpenDynaset);
        gTitles->setFilter(sFilter);
        gTitles->setSort(sSort);
        gTitles->Requery();
    } catch (const RtError& e) {
        // Without this box every later command would fail without a word.
        MsgBox(QString::number(e.number()) + QStringLiteral(": ") + e.description(), vbCritical,
               QStringLiteral("Error reopening database"));
    }
}

void DisableCloseButton(Form& frm, bool bDisable)
{
    // With false the menu stays as it is; a removed entry is not brought back.
    if (!bDisable)
        return;
    const HMENU menu = GetSystemMenu(frm.hWnd(), false);
    // Positions count from 0, so 6 is the seventh entry, which is Close in the standard system
    // menu.
    if (menu)
        DeleteMenu(menu, 6, MF_BYPOSITION);
}
