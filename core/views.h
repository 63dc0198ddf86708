#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class ColumnHeader;
class Form;
class ListView;
class Node;
class frmMain;

// The main window's two views: the folder tree TV1 and the title list
// ListView1 with its item count in the status bar. These routines work on
// the one main window.
//
// Folder keys: "root" ("My cd's"), "key<idplatform>" for a platform,
// "key<idplatform>key<idtype>" for a type of it, "search" ("search results",
// always the last node). Title rows: key "id<idcd>", tag "<idcd>", text nmcd,
// columns "By", "Type", "Kind", "Nr cd's", "Mediatype".

// What a node of the tree stands for, read from its key and its parents.
enum class FolderKind { None, Root, Platform, Type, Search };
FolderKind KindOfFolder(const Node* node);
// The platform of a platform or type folder, the type of a type folder, as
// read from the keys; 0 for any other node.
int32_t FolderPlatformId(const Node& node);
int32_t FolderTypeId(const Node& node);

// Start-up's colour step: the list's and Imagelist16's background, the
// tree's background and insertion-mark colour, then a style toggle so the
// tree redraws in the new colour.
void SetUpViewColours(frmMain& f, int32_t backColor);

// Start-up's list set-up after the first tree fill: the six columns, the
// display options, no sorting, the platform icons.
void SetUpTitleList(frmMain& f);

// Rebuilds the tree from the visible platforms and their types and selects
// the node keyed sSelKey, else node iSelIndex, else the last node (the
// search folder). Sets gSelectedIndex and gSelectedKey; clears gTreeChanged.
void FillFolderTree(int32_t iSelIndex, const QString& sSelKey);

// Lists the titles of the selected folder (gSelectedIndex, gSelectedKey),
// unless that folder is already listed and gLastKey is not "forcechange".
// lSelectId: the idcd of a row to select afterwards, -1 for none. Clears
// gListChanged.
void FillTitleList(int32_t lSelectId);

// Rebuilds the tree (keeping the node position) when gTreeChanged is set and
// reloads the list when gListChanged is set.
void RefreshViews();

// Marks the row of title lId selected and scrolls it into view; nothing
// when the list has no such row.
void SelectTitleItem(int32_t lId);

// The item count in the status bar's second panel: gItemCountText with its
// first five characters replaced by the count, at least five digits.
void SetItemCountText(int32_t iCount);

// Fits a column to its contents, or to the wider of contents and header.
void AutoSizeColumn(ListView& lv, ColumnHeader& col, bool bUseHeader);

// Selects node iIndex of the tree and lists its titles, reloading even the
// folder already listed (the search dialog shows its results this way).
void SelectFolderNode(int32_t iIndex);

// Whether a window is busy: its pointer shows something other than the
// arrow, as while the title list fills. Folder selections and title commands
// wait for the arrow.
bool ShowsBusyPointer(const Form& f);

// Runs an event handler of the main window. An error no trap of the handler
// caught is reported in a box instead of ending the program.
void RunHandler(const std::function<void()>& handler);
