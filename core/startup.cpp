/*
 * Lets the splash window paint before the main window's load begins.
 */
#include "core/startup.h"

#include "core/main_window.h"
#include "core/splash_window.h"
#include "platform/runtime/events.h"

bool Main()
{
    Forms::Get<frmSplash>().Show(vbModeless);
    DoEvents();
    Forms::Get<frmMain>();
    return Forms::Count() > 0;
}
