#include "kit/help_callback.h"

void HelpCallBack::RaiseHelpEvent(const QString& MenuText, const QString& MenuHelp, bool Enabled)
{
    // A receiver without a handler sees nothing, as the main window's does.
    if (this->MenuHelp)
        this->MenuHelp(MenuText, MenuHelp, Enabled);
}
