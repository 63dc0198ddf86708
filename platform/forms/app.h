#pragma once

#include <QString>

#include "platform/runtime/events.h"  // DoEvents

// The application object: where the program is, what it is called, its
// version, and whether another copy is running.
namespace App {
QString Path();       // the program's folder, without a trailing separator
QString EXEName();    // the executable's name without extension
QString Title();      // the default title of message boxes
void SetTitle(const QString& title);
QString HelpFile();
void SetHelpFile(const QString& path);
int Major();          // 2
int Minor();          // 4
int Revision();       // 0
// Whether another copy of the program holds the single-instance lock (this
// call claims it for this copy when none does).
bool PrevInstance();
}

// The screen: its size in twips at 15 twips to a pixel, and the mouse pointer
// for the whole program (vbDefault gives every window its own back).
namespace Screen {
float Width();
float Height();
int TwipsPerPixelX();
int TwipsPerPixelY();
int MousePointer();
void SetMousePointer(int pointer);
}

// The clipboard, as plain text.
namespace Clipboard {
void Clear();
void SetText(const QString& text);
QString GetText();
}
