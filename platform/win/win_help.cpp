/*
 * Carries out Windows-style help commands on the help viewer. Closing and placing act on the
 * viewer that is already open and return at once. The other accepted commands first show the
 * contents of the help file, then check that the viewer really holds that file, and only then go
 * to a topic or a keyword.
 */
#include "platform/win/win_help.h"

#include "platform/sys/help_viewer.h"
#include "platform/sys/last_error.h"
#include "platform/win/window.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>

#include <cstring>

namespace {

bool Place(const HELPWININFO& info)
{
    HelpViewer* viewer = OpenHelpViewer();
    const QScreen* screen = viewer ? viewer->screen() : QGuiApplication::primaryScreen();
    if (!viewer || !screen)
        return viewer != nullptr || screen != nullptr;
    // Integer scaling from 1/1024 units: on a 1920 by 1080 screen, x = 512 gives 512 * 1920 / 1024
    // = 960 and y = 256 gives 270.
    const QRect s = screen->geometry();
    const QRect r(s.left() + info.x * s.width() / 1024, s.top() + info.y * s.height() / 1024,
                  info.dx * s.width() / 1024, info.dy * s.height() / 1024);
    if (r.width() > 0 && r.height() > 0)
        viewer->setGeometry(r);
    return true;
}

} // namespace

bool WinHelp(intptr_t hwnd, const QString& helpFile, uint32_t command, uintptr_t data)
{
    QWidget* owner = hwnd ? WidgetOf(HWND(hwnd)) : nullptr;
    switch (command) {
    case HELP_QUIT:
        if (HelpViewer* v = OpenHelpViewer())
            v->close();
        return true;
    case HELP_SETWINPOS: {
        if (!data) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // The record is read as six 32-bit integers, so data must point to at least 24 readable
        // bytes; index 0, the size field, is not used.
        int32_t fields[6];
        std::memcpy(fields, reinterpret_cast<const void*>(data), sizeof fields);
        HELPWININFO info;
        info.x = fields[1];
        info.y = fields[2];
        info.dx = fields[3];
        info.dy = fields[4];
        info.wMax = fields[5];
        return Place(info);
    }
    case HELP_CONTENTS:
    case HELP_FINDER:
    case HELP_HELPONHELP:
    case HELP_FORCEFILE:
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
    case HELP_KEY:
    case HELP_PARTIALKEY:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ShowHelpContents(helpFile, owner);
    HelpViewer* viewer = OpenHelpViewer();
    // The viewer's path tells whether the file was opened: no viewer, or one holding another file,
    // counts as failure.
    if (!viewer || viewer->path() != helpFile) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) {
        viewer->showTopic(int(data));
    } else if ((command == HELP_KEY || command == HELP_PARTIALKEY) && data) {
        viewer->tabs()->setCurrentIndex(1);
        viewer->indexBox()->setText(QString::fromUtf8(reinterpret_cast<const char*>(data)));
    }
    return true;
}
