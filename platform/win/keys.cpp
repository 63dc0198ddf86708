/*
 * Translates key codes and modifier bits between Qt and Windows. Both key functions search one
 * table of named keys first, then shift the function-key range, then pass letters and digits
 * through; an unknown key gives 0.
 */
#include "platform/win/keys.h"

#include <Qt>

namespace {
struct KeyPair {
    int vk;
    int qt;
};
// Each code occurs once on either side, so the first match is the only one in both directions.
constexpr KeyPair kKeys[] = {
    {vbKeyBack, Qt::Key_Backspace}, {vbKeyTab, Qt::Key_Tab}, {vbKeyReturn, Qt::Key_Return},
    {vbKeyShift, Qt::Key_Shift}, {vbKeyControl, Qt::Key_Control}, {vbKeyMenu, Qt::Key_Alt},
    {vbKeyEscape, Qt::Key_Escape}, {vbKeySpace, Qt::Key_Space}, {vbKeyPageUp, Qt::Key_PageUp},
    {vbKeyPageDown, Qt::Key_PageDown}, {vbKeyEnd, Qt::Key_End}, {vbKeyHome, Qt::Key_Home},
    {vbKeyLeft, Qt::Key_Left}, {vbKeyUp, Qt::Key_Up}, {vbKeyRight, Qt::Key_Right},
    {vbKeyDown, Qt::Key_Down}, {vbKeyInsert, Qt::Key_Insert}, {vbKeyDelete, Qt::Key_Delete},
};
}

int VirtualKeyFromQt(int qtKey)
{
    // Keypad Enter shares Return's code, so the way back gives Key_Return.
    if (qtKey == Qt::Key_Enter)
        return vbKeyReturn;
    for (const auto& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    // Qt's values here equal the character codes.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    return 0;
}

int QtKeyFromVirtual(int vk)
{
    for (const auto& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    if (vk >= vbKeyF1 && vk < vbKeyF1 + 24)
        return Qt::Key_F1 + (vk - vbKeyF1);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    return 0;
}

int ShiftMaskFromQt(int qtModifiers)
{
    // Other modifiers, such as the keypad bit, are ignored.
    int m = 0;
    if (qtModifiers & Qt::ShiftModifier) m |= vbShiftMask;
    if (qtModifiers & Qt::ControlModifier) m |= vbCtrlMask;
    if (qtModifiers & Qt::AltModifier) m |= vbAltMask;
    return m;
}
