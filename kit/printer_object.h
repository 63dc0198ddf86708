#pragma once

#include <QString>

#include <cstdint>

// The printer object the print and page-setup calls report to: the settings
// they write by name, as on the printer object of the system.
struct PrinterObject {
    QString DeviceName;
    int32_t Copies = 1;
    int32_t Orientation = 1;   // 1 portrait, 2 landscape
    int32_t PaperSize = 9;     // A4
    int32_t PrintQuality = -4; // high

    // False for a name the object does not have.
    bool SetProperty(const QString& name, int32_t value)
    {
        int32_t* field = name == QLatin1String("Copies")         ? &Copies
                         : name == QLatin1String("Orientation")  ? &Orientation
                         : name == QLatin1String("PaperSize")    ? &PaperSize
                         : name == QLatin1String("PrintQuality") ? &PrintQuality
                                                                 : nullptr;
        if (!field)
            return false;
        *field = value;
        return true;
    }
};
