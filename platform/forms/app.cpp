/*
 * Puts the program-wide App, Screen and Clipboard calls on top of the runtime's application data
 * and Qt. Only Screen keeps state here, the current pointer value, which also tells whether an
 * override cursor is in force. Screen and Clipboard need a running QApplication.
 */
#include "platform/forms/app.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms/container.h"
#include "platform/runtime/app_info.h"
#include "platform/win/single_instance.h"

namespace App {
QString Path() { return AppPath(); }
QString EXEName() { return AppEXEName(); }
QString Title() { return AppTitle(); }
void SetTitle(const QString& title) { SetAppTitle(title); }
QString HelpFile() { return AppHelpFile(); }
void SetHelpFile(const QString& path) { SetAppHelpFile(path); }
int Major() { return AppMajor(); }
int Minor() { return AppMinor(); }
int Revision() { return AppRevision(); }
bool PrevInstance() { return !ClaimSingleInstance(); }
} // namespace App

namespace Screen {
namespace {
// Qt stacks override cursors, so a value other than vbDefault means that one pushed by
// SetMousePointer is still to be restored.
int pointer = vbDefault;
QSize screenSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no screen attached the size is taken as 1024 by 768, which at 15 twips a pixel gives a
    // width of 15360.
    return s ? s->geometry().size() : QSize(1024, 768);
}
} // namespace

float Width() { return float(screenSize().width() * TwipsPerPixel); }
float Height() { return float(screenSize().height() * TwipsPerPixel); }
int TwipsPerPixelX() { return TwipsPerPixel; }
int TwipsPerPixelY() { return TwipsPerPixel; }
int MousePointer() { return pointer; }

void SetMousePointer(int value)
{
    // one override cursor of ours at a time
    if (pointer != vbDefault)
        QApplication::restoreOverrideCursor();
    pointer = value;
    if (value == vbDefault)
        return;
    // ApplyMousePointer works on a widget, so a widget that is never shown takes the cursor and
    // hands it on.
    QWidget probe;
    ApplyMousePointer(&probe, value);
    QApplication::setOverrideCursor(probe.cursor());
}
} // namespace Screen

namespace Clipboard {
void Clear() { QApplication::clipboard()->clear(); }
void SetText(const QString& text) { QApplication::clipboard()->setText(text); }
QString GetText() { return QApplication::clipboard()->text(); }
} // namespace Clipboard
