#pragma once

#include <QString>

#include <functional>

// Carries the help text of the highlighted menu item from the menu engine to
// the window that installed it.
class HelpCallBack {
public:
    // Raises MenuHelp with the same three values.
    void RaiseHelpEvent(const QString& MenuText, const QString& MenuHelp, bool Enabled);

    // The item's text, its help text and whether it is enabled; two empty
    // texts and true when a sub-menu's entry or an unknown item is highlighted.
    std::function<void(const QString& menuText, const QString& menuHelp, bool enabled)> MenuHelp;
};
