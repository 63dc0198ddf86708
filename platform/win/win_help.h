#pragma once

#include <QString>

#include <cstdint>

// Help calls over the program's help viewer: open the contents, a topic by
// number or a keyword, close, place the window. True when the call was done;
// false (with the last error set) when the help file cannot be read or the
// command is not one of these.
constexpr uint32_t HELP_CONTEXT = 0x1;
constexpr uint32_t HELP_QUIT = 0x2;
constexpr uint32_t HELP_CONTENTS = 0x3;
constexpr uint32_t HELP_INDEX = HELP_CONTENTS;
constexpr uint32_t HELP_HELPONHELP = 0x4;
constexpr uint32_t HELP_SETCONTENTS = 0x5;
constexpr uint32_t HELP_CONTEXTPOPUP = 0x8;
constexpr uint32_t HELP_FORCEFILE = 0x9;
constexpr uint32_t HELP_FINDER = 0xB;
constexpr uint32_t HELP_KEY = 0x101;
constexpr uint32_t HELP_COMMAND = 0x102;
constexpr uint32_t HELP_PARTIALKEY = 0x105;
constexpr uint32_t HELP_MULTIKEY = 0x201;
constexpr uint32_t HELP_SETWINPOS = 0x203;

// The help window's place (HELP_SETWINPOS): x, y, dx and dy in units of
// 1/1024 of the screen's width and height, wMax its show state.
struct HELPWININFO {
    int32_t wStructSize = 26;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wMax = 0;
    char rgchMember[2] = {0, 0};
};

// `data`: the topic's number for HELP_CONTEXT, a pointer to the keyword's
// text (UTF-8, NUL-ended) for HELP_KEY and HELP_PARTIALKEY, to a HELPWININFO
// record for HELP_SETWINPOS; the owner window is `hwnd` (0: the active one).
bool WinHelp(intptr_t hwnd, const QString& helpFile, uint32_t command, uintptr_t data);
