// The program's own code in a process that the crash test kills: it starts
// Corvale's start-up in a program folder and then does one kind of write
// over and over. Each success is written to standard output only after the
// call that made it has returned; every message box is written there too.
//
//   crash_driver <folder> check             start, list the titles, exit normally
//   crash_driver <folder> main              run as the program does, until it closes
//   crash_driver <folder> idle              start and wait
//   crash_driver <folder> add <run>         add titles through the title editor
//   crash_driver <folder> save <run> <n>    rename titles 1..n through the editor
//   crash_driver <folder> import <file>     import a TAB file through the import window
//   crash_driver <folder> compact <run>     add a title, compact, again
//   crash_driver <folder> export <kind> <file> [once]
//                                           export every title to a TAB file
//                                           or HTML page (kind tab or html),
//                                           again and again or once
//   crash_driver <folder> export cdplayer   export every title to cdplayer.ini

#include "core/main_window.h"
#include "core/progress_window.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "editors/title_editor.h"
#include "exchange/export_window.h"
#include "exchange/import_window.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/application.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/sys/close_signals.h"
#include "platform/win/single_instance.h"
#include "tests/support/file_dialog_answer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Every box is reported and answered with OK (or Cancel for an input box).
class ReportingDialogs : public DialogHandler {
public:
    int msgBox(const DialogRecord& box) override
    {
        // The save dialog asks before an export replaces its file.
        if (box.prompt.endsWith(QLatin1String(" already exists.\r\nDo you want to replace it?")))
            return vbYes;
        say(QStringLiteral("box\t") + box.title + QLatin1Char('\t') + QString(box.prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return vbOK;
    }
    std::optional<QString> inputBox(const DialogRecord& box) override
    {
        say(QStringLiteral("box\t") + box.title + QLatin1Char('\t') + box.prompt);
        return std::nullopt;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The editor saved and closed itself: the save returned success.
bool saveThroughEditor(bool adding, int32_t idcd, const QString& name)
{
    gAddingTitle = adding;
    gEditingTitle = !adding;
    gCurrentTitleId = idcd;
    frmEdit& e = Forms::Get<frmEdit>();
    e.Show();
    settle();
    if (adding) {
        e.Combo1(0).SetText(QStringLiteral("Audio"));
        e.Combo1(1).SetText(QStringLiteral("Queen"));
        e.Combo1(2).SetText(QStringLiteral("Rock"));
        e.Combo1(3).SetText(QStringLiteral("Classic Rock"));
    }
    e.txtTitle.SetText(name);
    e.cmdOK.Press();
    settle();
    if (Forms::IsLoaded<frmEdit>()) {
        Forms::Unload<frmEdit>();
        return false;
    }
    return true;
}

void listTitles()
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("select title.idcd, title.nmcd, title.label, count(Tracks.idcd) as n from title left join Tracks "
                       "on title.idcd = Tracks.idcd group by title.idcd, title.nmcd, title.label"),
        dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        say(QStringLiteral("title\t") + rs->Fields(0).Value().toString() + QLatin1Char('\t')
            + rs->Fields(1).Value().toString() + QLatin1Char('\t') + rs->Fields(3).Value().toString() + QLatin1Char('\t')
            + rs->Fields(2).Value().toString());
    rs->Close();
}

// Picks the file in the import window's open dialog as soon as it shows.
void pickFileWhenAsked(const QString& path)
{
    AnswerFileDialogWhenShown(qApp, path);
}

int run(const QStringList& args)
{
    const QString mode = args.value(2);
    if (mode == QLatin1String("main")) {
        // As the program's own main: the event loop ends when the last window has gone.
        Forms::SetLastFormUnloadedHandler([] {
            QMetaObject::invokeMethod(
                qApp, [] { if (Forms::Count() == 0) QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        QTimer::singleShot(0, [] {
            if (Forms::IsLoaded<frmMain>() && !gAbortStartup)
                say(QStringLiteral("started"));
        });
        if (Main())
            QApplication::exec();
        say(Forms::Count() == 0 ? QStringLiteral("closed") : QStringLiteral("windows left"));
        return Forms::Count() == 0 ? 0 : 5;
    }
    frmMain& main = Forms::Get<frmMain>();
    if (gAbortStartup || !Forms::IsLoaded<frmMain>()) {
        say(QStringLiteral("aborted"));
        return 3;
    }
    settle();
    say(QStringLiteral("started"));
    if (mode == QLatin1String("check")) {
        listTitles();
        gTitles.reset();
        main.SetMousePointer(vbArrow);
        if (!Forms::Unload(main))
            return 4;
        say(QStringLiteral("closed"));
        return 0;
    }
    if (mode == QLatin1String("idle")) {
        for (;;)
            ::pause();
    }
    const QString runId = args.value(3);
    if (mode == QLatin1String("add") || mode == QLatin1String("compact")) {
        for (int i = 0;; ++i) {
            const QString name = QStringLiteral("%1-%2-%3").arg(mode, runId).arg(i);
            if (saveThroughEditor(true, 0, name))
                say(QStringLiteral("done\t") + name);
            if (mode == QLatin1String("compact"))
                frmPerformAction::PerformAction(ActionCompactDatabase, &main, true, QString(), QString(), 0);
        }
    }
    if (mode == QLatin1String("save")) {
        const int count = args.value(4).toInt();
        for (int i = 0;; ++i) {
            const int32_t id = 1 + i % count;
            const QString name = QStringLiteral("save-%1-%2").arg(runId).arg(i);
            if (saveThroughEditor(false, id, name))
                say(QStringLiteral("done\t%1\t").arg(id) + name);
        }
    }
    if (mode == QLatin1String("import")) {
        frmImport& w = Forms::Get<frmImport>();
        w.Check1(0).SetValue(vbUnchecked);
        w.Check1(1).SetValue(vbUnchecked);
        w.Check1(2).SetValue(vbChecked);
        w.Check2(1).SetValue(vbUnchecked);
        pickFileWhenAsked(args.value(3));
        w.cmdOK_Click();
        say(QStringLiteral("done"));
        for (;;)
            ::pause();
    }
    if (mode == QLatin1String("export")) {
        if (args.value(3) == QLatin1String("cdplayer")) {
            frmExport& w = Forms::Get<frmExport>();
            for (int i = 0; i < 5; ++i)
                w.Check1(i).SetValue(i == 3 ? vbChecked : vbUnchecked);
            w.Option1(2).SetValue(true);          // every title
            w.Check2(2).SetValue(vbUnchecked);    // no summary
            w.cmdOK_Click();
            say(QStringLiteral("done"));
            for (;;)
                ::pause();
        }
        const int destination = args.value(3) == QLatin1String("html") ? 0 : 2;
        for (;;) {
            frmExport& w = Forms::Get<frmExport>();
            for (int i = 0; i < 5; ++i)
                w.Check1(i).SetValue(i == destination ? vbChecked : vbUnchecked);
            w.Option1(2).SetValue(true);
            w.Check3(9).SetValue(vbChecked);
            w.Check2(2).SetValue(vbUnchecked);
            w.Check2(3).SetValue(vbUnchecked);
            pickFileWhenAsked(args.value(4));
            w.cmdOK_Click();
            if (Forms::IsLoaded<frmExport>()) {
                Forms::Unload<frmExport>();
                return 5;
            }
            say(QStringLiteral("done"));
            if (args.value(5) == QLatin1String("once"))
                return 0;
        }
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    CatchCloseSignals();
    // From here on a close the system asks for is the program's to carry out.
    say(QStringLiteral("running"));
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    ReportingDialogs dialogs;
    SetDialogHandler(&dialogs);
    SetAppPath(args.value(1));
    SetAppEXEName(QStringLiteral("corvale"));
    ResetSharedState();
    ClaimSingleInstance(QStringLiteral("corvale-crash-%1").arg(::getpid()));
    Forms::SetLastFormUnloadedHandler([] {});
    const int code = run(args);
    std::fflush(stdout);
    ::_exit(code);
}
