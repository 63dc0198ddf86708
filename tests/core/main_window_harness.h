#pragma once

#include "core/catalog_schema.h"
#include "core/main_window.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

class QHeaderView;
class QTableView;
class QTreeWidget;

// The real main window over a real catalogue in a temporary program folder:
// WriteCatalog makes "data.cdb" there, Start runs the whole start-up.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new catalogue with the sample collection (unless sample is false),
    // then the statements in order.
    void WriteCatalog(const QStringList& statements = {}, bool sample = true,
                      const catalog::SchemaOptions& options = {});
    // Start-up to the first listed folder; fails the test when it aborts.
    frmMain& Start();
    frmMain& Main() const;

    // Reads one value from the open catalogue.
    QString Scalar(const QString& sql) const;

    QStringList NodeKeys() const;
    QStringList RowTexts(int column = 0) const;
    QString SelectedKey() const;
    QString StatusText() const;

    QTreeWidget* Tree() const;
    QTableView* Table() const;
    QHeaderView* Header() const;

    // Where a folder or a row is on screen, in its viewport's coordinates.
    QPoint NodePoint(const QString& key) const;
    QPoint RowPoint(int row) const;
    QPoint BelowLastRow() const;
    QPoint BelowLastNode() const;

    void ClickNode(const QString& key);
    // A right-click on a point of the tree or the list; `inMenu` runs while
    // the pop-up menu is open and must close it (ChooseMenuItem, CloseMenu).
    // Fails the test when no menu opened.
    void RightClickTree(const QPoint& at, const std::function<void()>& inMenu);
    void RightClickList(const QPoint& at, const std::function<void()>& inMenu);
    // Runs `open`, which shows a pop-up menu and returns once it has closed;
    // `inMenu` runs while it is open, as with the right-clicks.
    void WithMenu(const std::function<void()>& open, const std::function<void()>& inMenu);
    // Inside a menu: type an item's mnemonic; close without a choice.
    static void ChooseMenuItem(char mnemonic);
    static void CloseMenu();

    // A key pressed and released on the tree's or the list's widget.
    void TreeKey(int qtKey);
    void ListKey(int qtKey);
    // Gives a view the keyboard focus as a click would.
    void FocusList();
    void FocusTree();

    TempFolder dir_;

private:
    void RightClick(QWidget* viewport, const QPoint& at, const std::function<void()>& inMenu);
};

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
