#pragma once

#include <QColor>

#include <cstdint>

// The Qt colour of an OLE colour (0x00bbggrr or 0x800000nn, a system colour);
// an invalid QColor when it cannot be translated.
QColor QColorFromOle(uint32_t ole);
