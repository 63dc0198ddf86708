/*
 * Builds the parts of a search statement as plain text and values, without touching any window or
 * database. FolderFromKeys turns tree keys into a folder, CheckScope decides whether the chosen
 * scope fits it, and ScopeClause writes the matching condition. The criteria functions follow,
 * each returning a clause to append and, for texts, adding its pattern to the caller's values.
 */
#include "core/search_statement.h"

#include <QRegularExpression>

#include <algorithm>

namespace search {

// Ends inside the where condition, which is why every clause appended to it begins with " and ".
const QString kBaseStatement = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor "
    "and title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype");

namespace {

const QString kRootKey = QStringLiteral("root");
const QString kSearchKey = QStringLiteral("search");

int32_t idAfter(const QString& key, qsizetype prefixLength)
{
    return key.mid(prefixLength).toInt();
}

QString platformClause(int32_t id)
{
    return QStringLiteral(" and platform.idplatform = ") + QString::number(id);
}

QString typeClause(int32_t id)
{
    return QStringLiteral(" and title.idtype = ") + QString::number(id);
}

} // namespace

Folder FolderFromKeys(const QString& key, const QString& parentKey, const QString& grandparentKey)
{
    Folder f;
    if (key.isEmpty() || key == kRootKey) {
        f.kind = Folder::Kind::Root;
    } else if (key == kSearchKey) {
        // Tested before the parent's key: under the root, this node would otherwise be read as a
        // platform with id 0.
        f.kind = Folder::Kind::Search;
    } else if (parentKey == kRootKey) {
        f.kind = Folder::Kind::Platform;
        f.platformId = idAfter(key, 3);
    } else if (grandparentKey == kRootKey) {
        f.kind = Folder::Kind::Type;
        f.platformId = idAfter(parentKey, 3);
        // Skips the parent's key and another "key": for "key1key12" under "key1" the prefix is 4 +
        // 3 = 7 characters, which leaves type 12 on platform 1.
        f.typeId = idAfter(key, parentKey.size() + 3);
    } else {
        f.kind = Folder::Kind::Root;
    }
    return f;
}

ScopeCheck CheckScope(int option, const Folder& folder)
{
    // Comes first so that a search of the whole catalogue is possible from any folder, the search
    // folder included.
    if (option == kAllPlatforms)
        return ScopeCheck::Go;
    if (folder.kind == Folder::Kind::Search)
        return ScopeCheck::Refuse;
    if (option == kCurrentPlatform && folder.kind == Folder::Kind::Root)
        return ScopeCheck::Ask;
    return ScopeCheck::Go;
}

QString ScopeClause(int option, const Folder& folder)
{
    if (option == kAllPlatforms)
        return {};
    switch (folder.kind) {
    case Folder::Kind::Platform:
        return platformClause(folder.platformId);
    case Folder::Kind::Type:
        // In a type folder the current view means platform and type, the current platform drops
        // the type.
        return option == kCurrentView ? platformClause(folder.platformId) + typeClause(folder.typeId)
                                      : platformClause(folder.platformId);
    default:
        return {};
    }
}

namespace {

// The pattern of a criterion: the user's text anywhere in the column, its
// own * and ? still wildcards.
Variant ContainsPattern(const QString& text)
{
    return Variant(QLatin1Char('*') + text + QLatin1Char('*'));
}

} // namespace

QString TextCriterion(const QString& column, const QString& text, dao::Params& values)
{
    if (text.isEmpty())
        return {};
    // The value is added together with its mark, so the two stay in step; "a*b" becomes "*a*b*".
    values.push_back(ContainsPattern(text));
    return QStringLiteral(" and ") + column + QStringLiteral(" like ?");
}

QString TrackNameCriterion(const QString& text, dao::Params& values)
{
    // An empty box must add nothing, or the platform condition below would limit every search to
    // audio titles.
    if (text.isEmpty())
        return {};
    values.push_back(ContainsPattern(text));
    return QStringLiteral(" and title.idplatform = 1 and title.idcd in (select idcd from tracks where "
                          "TrackName like ?)");
}

int32_t RangeValue(const QString& text, int32_t listBound)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!wholeNumber.match(t).hasMatch())
        return listBound;
    // A text of digits can still be too large for 32 bits, such as 99999999999; then the list's
    // bound is used. A number beyond the list, such as 250, is kept.
    bool ok = false;
    const int32_t value = t.toInt(&ok);
    return ok ? value : listBound;
}

QString RangeCriterion(const QString& column, int32_t from, int32_t to)
{
    // Bounds entered the wrong way round are swapped: 80 to 20 searches 20 to 80.
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    return QStringLiteral(" and ") + column + QStringLiteral(" >= ") + QString::number(low) + QStringLiteral(" and ")
        + column + QStringLiteral(" <= ") + QString::number(high);
}

} // namespace search
