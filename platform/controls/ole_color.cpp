/*
 * Turns an OLE colour value into a Qt colour by way of a COLORREF.
 */
#include "platform/controls/ole_color.h"

#include "platform/win/sys_colors.h"

QColor QColorFromOle(uint32_t ole)
{
    const COLORREF rgb = TranslateOleColor(ole);
    if (rgb == CLR_INVALID)
        return {};
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
