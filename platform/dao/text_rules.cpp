/*
 * Gives a SQLite connection the engine's own text comparison: a collation built on CompareText and
 * a two-argument like() built on LikePattern. Both work on case-folded text, but the collation
 * ranks base letters first and accents second, while a pattern keeps accented letters distinct
 * throughout. For LIKE, the pattern is parsed into a list of items that SQLite can hold from row
 * to row, and Matches runs that list over the row's value.
 */
#include "platform/dao/text_rules.h"

#include <sqlite3.h>

#include <QChar>
#include <QList>

#include <algorithm>
#include <memory>

namespace dao::detail {

namespace {

bool isAscii(const char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// The text with case folded, and without accents when withAccents is false.
std::u32string foldKey(const QString& text, bool withAccents)
{
    // Folding comes before the decomposition, which splits "é" into "e" and a combining accent
    // that the loop drops; with accents kept the text is not decomposed.
    const QString folded = text.toCaseFolded();
    const QString source = withAccents ? folded : folded.normalized(QString::NormalizationForm_D);
    std::u32string key;
    key.reserve(size_t(source.size()));
    for (char32_t c : source.toUcs4()) {
        if (!withAccents && QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        key.push_back(c);
    }
    return key;
}

// A character whose folding is longer than one character is returned unfolded, so that one pattern
// item still stands for one character of the value.
char32_t foldChar(char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1).toCaseFolded();
    const auto u = s.toUcs4();
    return u.size() == 1 ? u[0] : c;
}

int sign(int v) { return (v > 0) - (v < 0); }

int collate(void*, int aBytes, const void* a, int bBytes, const void* b)
{
    return CompareText(static_cast<const char*>(a), aBytes, static_cast<const char*>(b), bBytes);
}

void deletePattern(void* p) { delete static_cast<LikePattern*>(p); }

// like(pattern, value), which SQLite calls for "value LIKE pattern".
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;   // Null like anything is Null
    // SQLite keeps this data between rows only while the pattern argument is constant in the
    // statement; a pattern read from a column is parsed again.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!pattern) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        fresh = std::make_unique<LikePattern>();
        if (!LikePattern::Parse(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])), *fresh)) {
            sqlite3_result_error(ctx, "invalid LIKE pattern", -1);
            return;
        }
        pattern = fresh.get();
    }
    const char* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const bool match = pattern->Matches(QString::fromUtf8(v, sqlite3_value_bytes(argv[1])));
    // The match is made before the pattern is handed over, since SQLite may free auxiliary data at
    // once; after release() it is freed through deletePattern.
    if (fresh)
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);   // kept for the next row
    sqlite3_result_int(ctx, match);
}

} // namespace

// Indexes on columns with this collation are stored in the order given here, so a change to that
// order makes existing ones wrong. "ab" against "ABC" stays on the ASCII path and gives sign(2 -
// 3) = -1.
int CompareText(const char* a, int aBytes, const char* b, int bBytes)
{
    // Over a common run of plain ASCII the folded forms match the texts
    // letter for letter, so the first ASCII letters that differ decide.
    const int n = std::min(aBytes, bBytes);
    int i = 0;
    for (; i < n; ++i) {
        const char x = a[i], y = b[i];
        if ((static_cast<unsigned char>(x) | static_cast<unsigned char>(y)) >= 0x80)
            break;
        const char lx = lowerAscii(x), ly = lowerAscii(y);
        if (lx != ly)
            return static_cast<unsigned char>(lx) < static_cast<unsigned char>(ly) ? -1 : 1;
    }
    if (i == n && isAscii(a + n, aBytes - n) && isAscii(b + n, bBytes - n))
        return sign(aBytes - bBytes);
    // What the ASCII run could not settle is compared whole. "é" against "E" is equal without
    // accents, so the second pass decides and puts "é" after "e"; "é" against "f" is settled by
    // the first.
    const QString sa = QString::fromUtf8(a, aBytes), sb = QString::fromUtf8(b, bBytes);
    const int primary = foldKey(sa, false).compare(foldKey(sb, false));
    if (primary != 0)
        return sign(primary);
    return sign(foldKey(sa, true).compare(foldKey(sb, true)));
}

bool LikePattern::Parse(QStringView pattern, LikePattern& out)
{
    out.items_.clear();
    const auto chars = pattern.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        Item item;
        item.kind = Item::Literal;
        if (c == '*') {
            if (!out.items_.empty() && out.items_.back().kind == Item::AnyRun)
                continue;
            item.kind = Item::AnyRun;
        } else if (c == '?') {
            item.kind = Item::AnyOne;
        } else if (c == '#') {
            item.kind = Item::Digit;
        } else if (c == '[') {
            qsizetype j = i + 1;
            item.kind = Item::Set;
            if (j < chars.size() && chars[j] == '!') {
                item.negated = true;
                ++j;
            }
            const qsizetype start = j;
            while (j < chars.size() && chars[j] != ']')
                ++j;
            if (j >= chars.size())
                return false;   // no closing bracket
            // "[!]" gets past this test and becomes a negated set with no ranges, which matches
            // any one character.
            if (j == start && !item.negated) {
                i = j;          // "[]" stands for nothing
                continue;
            }
            for (qsizetype k = start; k < j; ++k) {
                char32_t from = foldChar(chars[k]);
                char32_t to = from;
                // A "-" makes a range only with a character on both sides inside the brackets:
                // "[a-]" holds "a" and "-", while "[c-a]" fails the parse. Both ends are folded,
                // so "[A-F]" covers a to f.
                if (k + 2 < j && chars[k + 1] == '-') {
                    to = foldChar(chars[k + 2]);
                    k += 2;
                    if (to < from)
                        return false;
                }
                item.ranges.push_back({from, to});
            }
            i = j;
        } else {
            item.ch = foldChar(c);
        }
        out.items_.push_back(std::move(item));
    }
    return true;
}

bool LikePattern::itemMatches(const Item& item, char32_t c) const
{
    switch (item.kind) {
    case Item::Literal: return item.ch == c;
    case Item::AnyOne: return true;
    case Item::Digit: return c >= '0' && c <= '9';
    case Item::Set: {
        bool in = false;
        for (const Range& r : item.ranges)
            if (c >= r.from && c <= r.to) {
                in = true;
                break;
            }
        return in != item.negated;
    }
    case Item::AnyRun: return true;
    }
    return false;
}

bool LikePattern::Matches(QStringView value) const
{
    std::u32string text;
    const auto raw = value.toUcs4();
    text.reserve(size_t(raw.size()));
    for (char32_t c : raw)
        text.push_back(c < 0x80 ? char32_t((c >= 'A' && c <= 'Z') ? c + 32 : c) : foldChar(c));
    // Every item but a run takes exactly one character, so remembering the
    // last run is enough to backtrack.
    size_t t = 0, p = 0;
    // For "a*c" on "abcbc" the run first takes "b" and "c" matches, but text is left over, so the
    // run grows until the last "c" ends both.
    size_t starItem = size_t(-1), starText = 0;
    while (t < text.size()) {
        if (p < items_.size() && items_[p].kind == Item::AnyRun) {
            starItem = p++;
            starText = t;
        } else if (p < items_.size() && itemMatches(items_[p], text[t])) {
            ++p;
            ++t;
        } else if (starItem != size_t(-1)) {
            p = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Runs left over match nothing, so "*" matches an empty value; another item left over means
    // the value was too short.
    while (p < items_.size() && items_[p].kind == Item::AnyRun)
        ++p;
    return p == items_.size();
}

void RegisterTextRules(sqlite3* db)
{
    sqlite3_create_collation_v2(db, TextCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    // Taking the name with two arguments replaces SQLite's LIKE operator; LIKE with ESCAPE calls a
    // three-argument like() and is not affected.
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction,
                               nullptr, nullptr, nullptr);
}

} // namespace dao::detail
