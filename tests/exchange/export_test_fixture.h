#pragma once

// The export window over the started program: the file dialogs answered from
// a timer, the shell's launcher replaced so no page is ever opened, and the
// catalogue's sample collection plus the titles the writers' edge cases need.

#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "support/program_harness.h"
#include "platform/forms/app.h"
#include "platform/runtime/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

#include "support/catalog_fixture.h"
#include "support/file_dialog_answer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace exporttest {

class ExportTest : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog([this](dao::Database& db) {
            harness::AddCollection(db);
            if (prepareCatalog)
                prepareCatalog(db);
        });
        guard = std::make_unique<QObject>();
        // never wait on a file dialog a test failed to answer
        auto* watchdog = new QTimer(guard.get());
        watchdog->setInterval(10000);
        QObject::connect(watchdog, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        watchdog->start();
        previousLauncher = SetProgramLauncher([this](const QString& program, const QStringList& args,
                                                     const QString&) {
            launched << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        StartProgram();
    }
    void TearDown() override
    {
        SetProgramLauncher(previousLauncher);
        guard.reset();
        ProgramUnderTest::TearDown();
    }

    frmExport& window() { return Forms::Get<frmExport>(); }

    // Only the destination given is checked.
    void onlyDestination(int index)
    {
        for (int i = 0; i < 5; ++i)
            window().Check1(i).SetValue(i == index ? vbChecked : vbUnchecked);
    }
    // Exactly these fields are ticked.
    void onlyFields(std::initializer_list<int> fields)
    {
        for (int i = 0; i < 10; ++i)
            window().Check3(i).SetValue(vbUnchecked);
        for (int i : fields)
            window().Check3(i).SetValue(vbChecked);
    }

    // The next save dialogs get these names typed (in the program's
    // folder, where they open); an empty name cancels.
    void answerSaves(QStringList names)
    {
        auto* poll = new QTimer(guard.get());
        poll->setInterval(5);
        auto queue = std::make_shared<QStringList>(std::move(names));
        QObject::connect(poll, &QTimer::timeout, [this, poll, queue] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || d->property("answered").toBool())
                return;
            d->setProperty("answered", true);
            dialogTitles << d->windowTitle();
            const QString name = queue->takeFirst();
            if (queue->isEmpty()) {
                poll->stop();
                poll->deleteLater();
            }
            AnswerFileDialog(d, name);
        });
        poll->start();
    }

    // Runs OK as the user would.
    void pressOK() { window().cmdOK.Press(); }

    QStringList fileLines(const QString& path)
    {
        const QByteArray bytes = fixture::FileBytes(path);
        QString text = DecodeAnsi(bytes);
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    // Called on the open catalogue after the sample collection, before the program starts.
    std::function<void(dao::Database&)> prepareCatalog;
    std::unique_ptr<QObject> guard;
    ProgramLauncher previousLauncher;
    QStringList launched;
    QStringList dialogTitles;
};

} // namespace exporttest
