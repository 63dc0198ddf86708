#pragma once

#include <memory>

#include "kit/help_callback.h"
#include "platform/win/window.h"

class ImageList;

// Owner-drawn menus for a window: flat items with a 16-pixel image chosen by
// each item's help text, marks, a selection bar, embossed disabled items and
// etched separators. A menu caption is read as a marker, "|", a help text,
// "|" and the text ("-" a separator, "#" a check item, "*" a bullet item);
// between menu loops the window's menus hold these captions unchanged.

// Subclasses the window and converts its menu bar; returns true (and does
// nothing for window 0). Installing a window twice raises 457 and the first
// installation stays. helpObj and images may be null; the image list must
// outlive the installation.
bool InstallCoolMenu(HWND hWnd, std::shared_ptr<HelpCallBack> helpObj, ImageList* images);

// Gives the window its previous procedure back and drops its state; false
// when nothing was ever installed or hWnd is 0. A window that is not installed
// raises 5.
bool RemoveCoolMenu(HWND hWnd);
