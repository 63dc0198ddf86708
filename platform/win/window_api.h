#pragma once

#include <QString>

#include "platform/win/gdi_types.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

// Placing, showing and activating windows; client geometry; mouse capture;
// paint suppression; system metrics. Coordinates are pixels: a top-level
// window's on the screen, a child's in its parent's client area. A handle
// from FindWindow may be a window of the program's other running copy
// (IsRemoteWindow); ShowWindow, SetForegroundWindow, IsIconic and
// IsWindowVisible reach it through the single-instance channel.

// SetWindowPos: where in the stacking order, and what to leave alone.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = -1;
constexpr HWND HWND_NOTOPMOST = -2;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Whether the window stays above the others (HWND_TOPMOST).
bool IsTopmost(HWND hwnd);

// ShowWindow commands; the result tells whether the window was visible before.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND hwnd, int command);
BOOL SetForegroundWindow(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);

// A top-level window with exactly this caption: the program's own first, then
// its other running copy's. className is the registered class or empty for any.
HWND FindWindow(const QString& className, const QString& caption);
// The same search among the other running copy's windows only, for a copy
// whose own windows may carry the caption too.
HWND FindFirstCopyWindow(const QString& className, const QString& caption);
bool IsRemoteWindow(HWND hwnd);

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint = TRUE);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// The parent window (0 for a top-level window).
HWND GetParent(HWND hwnd);

// Mouse capture: the window gets every mouse message (positions outside it
// included) until released. SetCapture answers the previous capture window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Paint suppression: ValidateRect(h, nullptr) holds back painting until
// InvalidateRect asks for it; UpdateWindow paints what is pending at once.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);

// The window menu: Restore, Move, Size, Minimize, Maximize, a separator and
// Close (position 6, id SC_CLOSE). A window whose window menu lost its Close
// item cannot be closed from the title bar (WindowCloseAllowed); DrawMenuBar
// shows the change in the title bar.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
bool WindowCloseAllowed(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// System metrics in pixels, the classic 96 dots-per-inch values.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
int GetSystemMetrics(int index);

// The desktop's work area (SPI_GETWORKAREA) into a RECT.
constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);
