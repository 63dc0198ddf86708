#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// The window model: every form and windowed control has a handle and a window
// procedure. Qt events on a registered widget are turned into messages and sent
// through the window's procedure chain; a procedure that does not pass a message
// on to the previous one (down to DefWindowProc) keeps it from Qt.

using HWND = intptr_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG = int32_t;
using LONG_PTR = intptr_t;

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Messages the program and the layer exchange.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;

// Mouse-message key state in wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Window words.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr LONG WS_BORDER = 0x00800000;
constexpr LONG WS_EX_CLIENTEDGE = 0x00000200;

inline constexpr UINT LOWORD(uintptr_t v) { return UINT(v & 0xFFFF); }
inline constexpr UINT HIWORD(uintptr_t v) { return UINT((v >> 16) & 0xFFFF); }
inline constexpr LONG MakeLong(UINT low, UINT high) { return LONG((high & 0xFFFF) << 16 | (low & 0xFFFF)); }
// Signed 16-bit halves, as mouse coordinates are packed.
inline constexpr int GET_X_LPARAM(LPARAM l) { return int(int16_t(l & 0xFFFF)); }
inline constexpr int GET_Y_LPARAM(LPARAM l) { return int(int16_t((l >> 16) & 0xFFFF)); }
inline constexpr LPARAM MAKELPARAM(int low, int high) { return LPARAM(uint32_t(MakeLong(UINT(low), UINT(high)))); }

// How Qt input reaches the chain: a key press is WM_KEYDOWN (bit 30 of lParam
// set for an auto-repeat) followed by WM_CHAR when the key gives a character;
// the key goes on to Qt only when both reached DefWindowProc, and a WM_CHAR
// passed on with another character code types that character instead. An
// auto-repeated key gives repeated WM_KEYDOWN and one WM_KEYUP. Mouse and key
// input is a message of the window that received it only (it does not travel
// on to the parent windows as Qt events do).

// Registers a widget as a window; its procedure chain starts with DefWindowProc.
// The record goes away with the widget. Registering twice returns the same handle.
HWND RegisterWindow(QWidget* widget, const QString& className = {});
void UnregisterWindow(HWND hwnd);
QWidget* WidgetOf(HWND hwnd);
HWND HandleOf(const QWidget* widget);   // 0 when the widget is not a window
bool IsWindow(HWND hwnd);

// The procedure chain.
WNDPROC GetWindowProc(HWND hwnd);
// Replaces the window's procedure and returns the previous one (GWL_WNDPROC).
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(const WNDPROC& prev, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The bottom of every chain: lets the message go on to Qt's own handling.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The style words of a window (GWL_STYLE, GWL_EXSTYLE); setting one tells the
// widget through its style hook (borders, tree lines).
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
using StyleHook = std::function<void(int index, LONG value)>;
void SetStyleHook(HWND hwnd, StyleHook hook);

// Widgets that take input on behalf of a window (a combo box's edit field, a
// list's viewport): their key and mouse events become the owner's messages,
// with mouse positions in the owner's coordinates.
void RegisterInputPart(QWidget* part, HWND owner);

// The shift mask (1 Shift, 2 Ctrl, 4 Alt) of the input being dispatched, or of
// the keyboard when no input event is being dispatched.
int CurrentShiftMask();

// Sends a message through the window's procedure chain and returns its result.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues it for the event loop.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Control messages: a windowed control answers its own messages (tree and
// list colours, column widths) through a handler the control registers; it is
// called by DefWindowProc for messages at or above 0x1000.
using ControlMessageHandler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
void SetControlMessageHandler(HWND hwnd, ControlMessageHandler handler);
