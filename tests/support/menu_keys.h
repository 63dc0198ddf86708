#pragma once

#include <QChar>
#include <QTest>
#include <QWidget>

// One key of a test's script on an open pop-up menu: 'v' Down, '^' Up,
// '>' Right, '<' Left, '\n' Enter, 'E' Esc, anything else that character.
inline void PressMenuKey(QWidget* popup, QChar c)
{
    switch (c.unicode()) {
    case 'v': QTest::keyClick(popup, Qt::Key_Down); break;
    case '^': QTest::keyClick(popup, Qt::Key_Up); break;
    case '>': QTest::keyClick(popup, Qt::Key_Right); break;
    case '<': QTest::keyClick(popup, Qt::Key_Left); break;
    case '\n': QTest::keyClick(popup, Qt::Key_Return); break;
    case 'E': QTest::keyClick(popup, Qt::Key_Escape); break;
    default: QTest::keyClick(popup, c.toLatin1()); break;
    }
}
