#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The pieces of the search dialog's statement: the base join, the scope
// clauses and the criteria. User text never enters the statement: each
// criterion has a mark, and its pattern goes into the values bound to it;
// range bounds enter only as whole numbers.
namespace search {

// The six tables and their join, without the folder queries' condition that
// the vendor belongs to the title's platform, and without an order.
extern const QString kBaseStatement;

// The scope options of the dialog.
constexpr int kCurrentView = 0;
constexpr int kCurrentPlatform = 1;
constexpr int kAllPlatforms = 2;

// The main window's selected folder, as far as the scope needs it.
struct Folder {
    enum class Kind { None, Root, Platform, Type, Search };
    Kind kind = Kind::None;
    int32_t platformId = 0;
    int32_t typeId = 0;
};

// Reads the folder from its key and its parent's and grandparent's keys
// (empty when the node has none): "root", "search", "key<p>", "key<p>key<t>".
Folder FolderFromKeys(const QString& key, const QString& parentKey, const QString& grandparentKey);

// What the scope asks of the user before a search.
enum class ScopeCheck { Go, Ask, Refuse };
ScopeCheck CheckScope(int option, const Folder& folder);

// The scope's clauses (after a Yes to the question for the root: none).
QString ScopeClause(int option, const Folder& folder);

// " and <column> like ?" with "*<text>*" added to values; empty (and no
// value) for an empty text (blanks count as text).
QString TextCriterion(const QString& column, const QString& text, dao::Params& values);
// The track names: only audio titles with a matching track.
QString TrackNameCriterion(const QString& text, dao::Params& values);

// A range box's number: its text as a whole number, or the bound of its list
// when the text is not one.
int32_t RangeValue(const QString& text, int32_t listBound);
// " and <column> >= <low> and <column> <= <high>" with the two bounds in order.
QString RangeCriterion(const QString& column, int32_t from, int32_t to);

} // namespace search
