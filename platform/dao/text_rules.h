#pragma once

#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3;

// How the engine compares text: without regard to case; accented letters
// sort next to their base letter but stay different from it.
namespace dao::detail {

// The collation every text column of a catalogue carries.
inline constexpr char TextCollation[] = "GENERAL";

// <0, 0, >0 like strcmp, over UTF-8 texts of the given byte lengths.
int CompareText(const char* a, int aBytes, const char* b, int bBytes);

// A LIKE pattern: * any run, ? one character, # one digit, [abc] [a-z] [!..]
// one character of (or not of) a set; every other character, % and _
// included, stands for itself; case is ignored.
class LikePattern {
public:
    // False when the pattern is malformed (an unbalanced "[").
    static bool Parse(QStringView pattern, LikePattern& out);
    bool Matches(QStringView value) const;

private:
    struct Range { char32_t from, to; };
    struct Item {
        enum Kind { Literal, AnyOne, Digit, Set, AnyRun } kind = Literal;
        char32_t ch = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };
    bool itemMatches(const Item& item, char32_t c) const;
    std::vector<Item> items_;
};

// Registers the collation and the LIKE function on a connection.
void RegisterTextRules(sqlite3* db);

} // namespace dao::detail
