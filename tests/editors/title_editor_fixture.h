#pragma once

// Kept for tests not yet moved to support/program_harness.h.

#include "core/catalog_schema.h"
#include "core/main_window.h"
#include "editors/title_editor.h"
#include "editors/tracks_listing_editor.h"
#include "support/program_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

// The title editor over the program started on the sample collection of the
// catalogue fixture plus the test's own statements.
class TitleEditorTest : public ProgramUnderTest {
protected:
    // Writes the catalogue and runs the start-up; statements run after the sample.
    frmMain& Start(const QStringList& statements = {}, const catalog::SchemaOptions& options = {})
    {
        WriteCatalog(statements, true, options);
        return ProgramUnderTest::Start(false);
    }
    void SelectFolder(const QString& key)
    {
        ProgramUnderTest::SelectFolder(key);
        Settle();
    }

public:
    // One value from the open catalogue ("<none>" without a row); a Null as "<null>".
    static QString Scalar(const QString& sql)
    {
        const std::optional<Variant> v = Value(sql);
        if (!v)
            return QStringLiteral("<none>");
        return v->isNull() ? QStringLiteral("<null>") : v->toString();
    }

protected:
    TempFolder& dir_{app};
};
