#pragma once

// The program started over a small collection, with the import window at
// hand: a folder for source files, the Windows directory, the registry and
// helpers that read the catalogue back.

#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "support/program_harness.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/dates.h"
#include "platform/sys/paths.h"

#include "support/file_dialog_answer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace importtest {

class ImportTest : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
        guard = std::make_unique<QObject>();
    }
    void TearDown() override
    {
        guard.reset();
        ProgramUnderTest::TearDown();
    }

    // The import window, loaded (not shown).
    frmImport& window() { return Forms::Get<frmImport>(); }

    // Writes bytes to a file of the sources folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Text in the code page, lines ended with CR LF.
    QString writeLines(const QString& name, const QStringList& lines)
    {
        QString text;
        for (const QString& l : lines)
            text += l + QStringLiteral("\r\n");
        return writeFile(name, EncodeAnsi(text));
    }

    // Picks a file in the TAB source's open dialog as soon as it shows;
    // an empty path cancels it.
    void pickFileWhenAsked(const QString& path)
    {
        AnswerFileDialogWhenShown(guard.get(), path);
        // never wait on a dialog a test failed to close
        QTimer::singleShot(20000, guard.get(), [] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
    }

    // Checks only the given sources.
    void checkSources(bool ini, bool deluxe, bool tab)
    {
        frmImport& w = window();
        w.Check1(0).SetValue(ini ? vbChecked : vbUnchecked);
        w.Check1(1).SetValue(deluxe ? vbChecked : vbUnchecked);
        w.Check1(2).SetValue(tab ? vbChecked : vbUnchecked);
    }
    // Chooses the default type and specific kind by their names.
    void chooseDefaults(const QString& type, const QString& specific)
    {
        frmImport& w = window();
        w.cmbDefType.SetText(type);
        w.cmbDefSpecific.SetText(specific);
    }

    // One value of the catalogue ("" for none).
    static Variant scalar(const QString& sql) { return Value(sql).value_or(Variant()); }
    static int32_t count(const QString& from)
    {
        return scalar(QStringLiteral("select count(*) from ") + from).toLong();
    }

    TempFolder sources;
    std::unique_ptr<QObject> guard;
};

} // namespace importtest
