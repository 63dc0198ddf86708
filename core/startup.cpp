#include "core/startup.h"

#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/splash_window.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/sys/close_signals.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

int g_startupDepth = 0;

void closeForSystem()
{
    if (g_startupDepth > 0 || !Forms::IsLoaded<frmMain>())
        return;
    frmMain& main = Forms::Get<frmMain>();
    // Only the busy test's refusal lets boxes ask again: a close the update
    // defers goes on when the update has returned, one under way goes on.
    const bool busy = !gUpdateInProgress && main.MousePointer() != vbArrow;
    if (!Forms::Unload(main, vbAppWindows) && busy)
        SetClosingAnswers(false);
}

// Posted: the close runs once the box it answered has returned.
void closeLater()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &closeForSystem);
}

} // namespace

void WatchSystemClose()
{
    static bool watching = false;
    if (watching || !QCoreApplication::instance())
        return;
    watching = true;
    OnCloseSignal([] {
        SetClosingAnswers(true);
        closeLater();
    });
}

StartupRunning::StartupRunning()
{
    WatchSystemClose();
    ++g_startupDepth;
}

StartupRunning::~StartupRunning()
{
    if (--g_startupDepth == 0 && ClosingAnswers())
        closeLater();
}

bool Main()
{
    WatchSystemClose();
    Forms::Get<frmSplash>().Show(vbModeless);
    DoEvents();
    Forms::Get<frmMain>();
    return Forms::Count() > 0;
}
