#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

// Answers a file dialog the program shows as a user would: types the path
// and confirms it (an empty path cancels). Used by tests, the crash driver
// and the benchmarks.
inline void AnswerFileDialog(QFileDialog* d, const QString& path)
{
    if (path.isEmpty()) {
        d->reject();
        return;
    }
    // A selected entry would win over the typed name.
    for (QAbstractItemView* view : d->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->clearSelection();
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog*>(d)->accept();
}

// Runs step on the next modal dialog of type D as soon as it shows; the poll
// lives as long as owner.
template <class D, class Step>
void OnModalDialogShown(QObject* owner, Step step, int intervalMs = 5)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(intervalMs);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        step(*d);
    });
    poll->start();
}

// Answers the next file dialog as soon as it shows; the poll lives as long as owner.
inline void AnswerFileDialogWhenShown(QObject* owner, const QString& path, int intervalMs = 5)
{
    OnModalDialogShown<QFileDialog>(owner, [path](QFileDialog& d) { AnswerFileDialog(&d, path); }, intervalMs);
}
