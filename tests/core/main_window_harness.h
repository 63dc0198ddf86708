#pragma once

// Kept for tests not yet moved to support/program_harness.h.

#include "core/catalog_schema.h"
#include "core/main_window.h"
#include "support/program_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

class MainWindowTest : public ProgramUnderTest {
protected:
    // Reads one value from the open catalogue.
    QString Scalar(const QString& sql) const
    {
        const std::optional<Variant> v = Value(sql);
        return v ? v->toString() : QStringLiteral("<none>");
    }

    TempFolder& dir_{app};
};

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
