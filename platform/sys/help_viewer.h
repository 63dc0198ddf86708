#pragma once

#include "platform/runtime/focus_return.h"
#include "platform/runtime/variant.h"
#include "platform/sys/help_file.h"

#include <QWidget>

class QHideEvent;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// The help window: Contents, Index and Search tabs over a help file, the
// chosen topic beside them. It is not modal and deletes itself when closed;
// Esc closes it, as it does a dialog, and the focus goes back to where it was.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    HelpViewer(HelpDocument document, QString path, QWidget* owner = nullptr);

    const HelpDocument& document() const { return document_; }
    const QString& path() const { return path_; }

    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* contents() const { return contents_; }
    QLineEdit* indexBox() const { return indexBox_; }
    QListWidget* indexList() const { return indexList_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QListWidget* searchResults() const { return searchResults_; }
    QTextBrowser* page() const { return page_; }

    void showTopic(int topic);
    int currentTopic() const { return current_; }
    void runSearch();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend Variant ShowHelpContents(const QString& helpFile, QWidget* owner);
    void fillContents();
    void fillIndex(const QString& filter);

    HelpDocument document_;
    QString path_;
    QTabWidget* tabs_;
    QTreeWidget* contents_;
    QLineEdit* indexBox_;
    QListWidget* indexList_;
    QLineEdit* searchBox_;
    QListWidget* searchResults_;
    QTextBrowser* page_;
    int current_ = -1;
    FocusReturn focusBefore_;
};

// Opens the help file at its Contents tab, owned by `owner` (by the active
// window when none is given) and placed over it inside the work area, and
// returns at once (Empty). A help file that cannot be read opens nothing,
// and nothing is reported.
Variant ShowHelpContents(const QString& helpFile, QWidget* owner = nullptr);

// The help window that is open, or nullptr.
HelpViewer* OpenHelpViewer();
