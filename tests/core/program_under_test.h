#pragma once

// Kept for tests not yet moved to support/program_harness.h.

#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/win/single_instance.h"

#include "support/catalog_fixture.h"
#include "support/program_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace program {

using harness::AddCollection;

// The program over harness::AddCollection, the catalogue written in SetUp.
class ProgramTest : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog([this](dao::Database& db) {
            AddCollection(db);
            if (prepareCatalog)
                prepareCatalog(db);
        });
    }

    frmMain& start()
    {
        frmMain& main = StartProgram();
        EXPECT_TRUE(Forms::IsLoaded<frmMain>());
        return main;
    }
    QString catalogPath() const { return CatalogPath(); }
    QString compactionPath() const { return CompactionPath(); }
    void selectFolder(const QString& key) { SelectFolder(key); }

    // Called on the open catalogue before the program starts.
    std::function<void(dao::Database&)> prepareCatalog;
};

} // namespace program
