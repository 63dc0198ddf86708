#pragma once

#include <QFont>
#include <QString>

// A font as the program describes it: face, size in points, weight and style.
struct StdFont {
    QString Name;        // empty: the application's default face
    float Size = 8.25f;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Weight = 400;    // 400 normal, 700 bold; Bold follows it

    QFont toQFont() const;
    static StdFont fromQFont(const QFont& font);
    bool operator==(const StdFont& other) const;
};
