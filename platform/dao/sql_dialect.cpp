/*
 * Turns statements of the engine's dialect into text for SQLite by cutting them into tokens,
 * changing some tokens and joining them again. Blanks are tokens too, so whatever is not rewritten
 * keeps its spelling and spacing. Translate comes first; MarkValues, AsSingleTableSelect,
 * AsOrderedSelect and WithRowCondition cut the translated text into tokens again and look for
 * clauses and literals in it. Those that take a select apart accept a narrow shape and return
 * nothing for any other. Between calls only constant regular expressions are kept.
 */
#include "platform/dao/sql_dialect.h"

#include "platform/dao/dao_errors.h"
#include "platform/dao/fail.h"
#include "platform/dao/text_rules.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace dao::detail {

namespace {

// One piece of a statement. The kind decides whether a rewrite may touch it: words inside a String
// or a bracketed Identifier are never taken for keywords.
struct Token {
    enum Kind { Space, Word, Number, String, Identifier, Date, Punct };
    Kind kind;
    QString text;   // as it will be written out
    // Matches unbracketed words only, in any case: "Order" is the keyword here, while [order] is
    // an Identifier and does not match.
    bool is(const char* word) const { return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text[0] == QLatin1Char(c); }
};

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// A "$" may stand inside a word but not start one. A leading "$" therefore becomes a Punct token,
// which is how MarkValues notices a named mark.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// A date literal's day number (days since 30 December 1899, time as fraction).
std::optional<double> dateLiteral(const QString& inner)
{
    // Groups are month, day, year and an optional time; in the second pattern the year comes
    // first. The time is matched loosely here and parsed further down.
    static const QRegularExpression us(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(.*))?$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(.*))?$)"));
    QDate day;
    QString rest;
    if (auto m = us.match(inner); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // A year of one or two digits falls between 1930 and 2029: 29 gives 2029 and 30 gives
        // 1930. Longer years are taken as written.
        if (m.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        day = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
        rest = m.captured(4);
    } else if (auto m2 = iso.match(inner); m2.hasMatch()) {
        day = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        rest = m2.captured(4);
    } else {
        return std::nullopt;
    }
    // Digits that fit the pattern can still name no real day, such as 2/30/2001.
    if (!day.isValid())
        return std::nullopt;
    // The day number: 1/2/1900 is 3 days after the base date, and with a time of 12:00 the result
    // is 3.5.
    double value = double(QDate(1899, 12, 30).daysTo(day));
    rest = rest.trimmed();
    if (!rest.isEmpty()) {
        QTime t = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(rest, QStringLiteral("H:mm"));
        if (!t.isValid())
            return std::nullopt;
        // Milliseconds divided by those of a full day, so 6:00 adds 0.25.
        value += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return value;
}

// Writes a value as an SQL string literal. An apostrophe inside is doubled so that it does not end
// the literal: it's becomes 'it''s'. unquote is the reverse.
QString quoteString(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Cuts the text into tokens without ever failing: a string or bracketed name left open runs to the
// end of the text, and a character that fits nothing else becomes a Punct. Joining the tokens
// gives the input back, except that double-quoted texts come out in single quotes and date
// literals as numbers.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Token::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    // Two apostrophes in a row are one inside the string, so the scan goes on past
                    // both. The token keeps them doubled, as in the source.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Token::String, s.mid(start, i - start)});
        } else if (c == QLatin1Char('"')) {
            // A double-quoted text is a string in this dialect.
            QString value;
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            // SQLite would read a double-quoted text as a name first, so it is written out again
            // in single quotes.
            out.push_back({Token::String, quoteString(value)});
        } else if (c == QLatin1Char('[')) {
            while (i < n && s[i] != QLatin1Char(']'))
                ++i;
            if (i < n)
                ++i;
            out.push_back({Token::Identifier, s.mid(start, i - start)});
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = s.indexOf(QLatin1Char('#'), i + 1);
            std::optional<double> day;
            // indexOf gives -1 when no second "#" follows, and the test then leaves day empty.
            if (close > i)
                day = dateLiteral(s.mid(i + 1, close - i - 1));
            // Not a date: only the "#" itself is taken, and the characters after it are cut into
            // tokens as usual.
            if (!day) {
                out.push_back({Token::Punct, QString(c)});
                ++i;
                continue;
            }
            i = close + 1;
            // 17 significant digits are enough to read back exactly the same double, so the time
            // part is not rounded.
            out.push_back({Token::Date, QString::number(*day, 'g', 17)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Word, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Letters are taken along, so 1e5 stays one token. An exponent with a sign does not:
            // 1e-5 becomes 1e, - and 5, which join back to the same text.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')))
                ++i;
            out.push_back({Token::Number, s.mid(start, i - start)});
        } else {
            // Two-character operators stay together so that they are not split.
            if (i + 1 < n) {
                const QString two = s.mid(i, 2);
                if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                    || two == QLatin1String("!=") || two == QLatin1String("||")) {
                    out.push_back({Token::Punct, two});
                    i += 2;
                    continue;
                }
            }
            out.push_back({Token::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// Writes out the tokens from "from" up to but not including "to". The default for "to" is cut down
// to the end of the list.
QString join(const std::vector<Token>& tokens, size_t from = 0, size_t to = size_t(-1))
{
    QString out;
    to = std::min(to, tokens.size());
    for (size_t i = from; i < to; ++i)
        out += tokens[i].text;
    return out;
}

// The index of the first token at or after i that is not blank. It can be t.size(), or more when i
// already was, so callers test with >= before they index.
size_t nextSolid(const std::vector<Token>& t, size_t i)
{
    while (i < t.size() && t[i].kind == Token::Space)
        ++i;
    return i;
}

// Expects the text of a String token with its quotes on: the first and last characters go, and
// each doubled apostrophe becomes one.
QString unquote(const QString& literal)
{
    QString inner = literal.mid(1, literal.size() - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

// Takes the brackets off, so [my table] gives my table. An unbracketed name comes back unchanged.
QString bareName(const QString& identifier)
{
    if (identifier.startsWith(QLatin1Char('[')))
        return identifier.mid(1, identifier.size() - 2);
    return identifier;
}

// Checks every "x LIKE 'pattern'" written in the statement.
void checkLikeLiterals(const std::vector<Token>& t)
{
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("like"))
            continue;
        const size_t p = nextSolid(t, i + 1);
        // Only a literal right after LIKE can be judged now. A pattern from a mark, a column or an
        // expression is known only when the statement runs.
        if (p >= t.size() || t[p].kind != Token::String)
            continue;
        LikePattern pattern;
        if (LikePattern::Parse(unquote(t[p].text), pattern))
            continue;
        // The expression for the message: the operand before LIKE to the pattern.
        size_t from = i;
        // Goes back over the blanks before LIKE, then over an unbroken run of names and dots, so
        // that t.name is shown whole.
        while (from > 0 && t[from - 1].kind == Token::Space)
            --from;
        while (from > 0 && (t[from - 1].kind == Token::Word || t[from - 1].kind == Token::Identifier
                            || t[from - 1].isPunct('.')))
            --from;
        Fail(err::QueryExpressionSyntax, SrcDatabase, join(t, from, p + 1));
    }
}

// One column definition of CREATE TABLE or ALTER TABLE ... ADD.
QString columnDefinition(const std::vector<Token>& def)
{
    size_t nameAt = nextSolid(def, 0);
    if (nameAt >= def.size())
        return join(def);
    // A table constraint, not a column.
    static const char* constraints[] = {"primary", "unique", "constraint", "foreign", "check"};
    // Only the first word counts, and only without brackets: a column written as [check] is an
    // Identifier and is still handled as a column.
    for (const char* w : constraints)
        if (def[nameAt].is(w))
            return join(def);
    const QString name = def[nameAt].text;
    size_t typeAt = nextSolid(def, nameAt + 1);
    // SQLite allows a column without a type, so such a definition is passed on as written.
    if (typeAt >= def.size() || def[typeAt].kind != Token::Word)
        return join(def);
    const QString type = def[typeAt].text.toUpper();
    size_t after = typeAt + 1;
    int size = -1;
    QString sizeText;
    {
        const size_t open = nextSolid(def, after);
        if (open < def.size() && def[open].isPunct('(')) {
            size_t close = open + 1;
            while (close < def.size() && !def[close].isPunct(')'))
                ++close;
            if (close < def.size()) {
                sizeText = join(def, open, close + 1);
                // Text that is not one whole number, such as "10, 2", gives 0. A text column then
                // gets the default size, and the other types do not use this value.
                size = join(def, open + 1, close).trimmed().toInt();
                after = close + 1;
            }
        }
    }
    const QString head = join(def, 0, typeAt);
    // The type as the statement spells it, with its size, so TEXT(50) still stands in the stored
    // definition.
    const QString writtenType = def[typeAt].text + (sizeText.isEmpty() ? QString() : join(def, typeAt + 1, after));
    QString rest = join(def, after);
    // A column that names a collation of its own keeps it, and no second COLLATE is added.
    const bool hasCollate = rest.contains(QLatin1String("collate"), Qt::CaseInsensitive);
    const QString collate = hasCollate ? QString() : QStringLiteral(" COLLATE ") + QLatin1String(TextCollation);
    // SQLite does not enforce the size in TEXT(50) by itself, so a CHECK does. For a Null, length
    // gives Null, and a CHECK that gives Null passes.
    auto sizeCheck = [&](int n) {
        return QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(n);
    };
    if (type == QLatin1String("COUNTER") || type == QLatin1String("AUTOINCREMENT")) {
        static const QRegularExpression pk(QStringLiteral(R"(\bprimary\s+key\b)"), QRegularExpression::CaseInsensitiveOption);
        // The replacement already says PRIMARY KEY, and SQLite refuses a second one on the table.
        // So "id COUNTER PRIMARY KEY" becomes "id INTEGER PRIMARY KEY AUTOINCREMENT".
        rest.remove(pk);
        return head + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") + rest;
    }
    // These types have no size limit: a written size is dropped and no CHECK is added.
    if (type == QLatin1String("MEMO") || type == QLatin1String("LONGTEXT") || type == QLatin1String("LONGCHAR"))
        return head + QStringLiteral("LONGTEXT") + rest + collate;
    if (type == QLatin1String("TEXT") || type == QLatin1String("VARCHAR") || type == QLatin1String("CHAR")
        || type == QLatin1String("NVARCHAR") || type == QLatin1String("STRING")) {
        // TEXT without a size, or with one that is not above 0, holds up to 255 characters. For
        // example "name TEXT(50) NOT NULL" keeps its text and gains the collation and CHECK
        // (length(name) <= 50).
        const int n = size > 0 ? size : 255;
        return head + writtenType + rest + collate + sizeCheck(n);
    }
    return join(def);
}

// Replaces t with a list in which each rewritten definition is one single Word token. After this
// the tokens are fit only for joining, so Translate calls it last.
void rewriteColumnDefinitions(std::vector<Token>& t, Statement::Kind kind)
{
    if (kind == Statement::Create) {
        const size_t second = nextSolid(t, nextSolid(t, 0) + 1);
        // CREATE INDEX and other statements whose second word is not TABLE pass unchanged.
        if (second >= t.size() || !t[second].is("table"))
            return;
        size_t open = second;
        while (open < t.size() && !t[open].isPunct('('))
            ++open;
        if (open >= t.size())
            return;
        std::vector<Token> out(t.begin(), t.begin() + qsizetype(open) + 1);
        std::vector<Token> def;
        // Counts the brackets opened inside the list, so the comma in DECIMAL(10,2) does not end a
        // definition.
        int depth = 0;
        size_t i = open + 1;
        for (; i < t.size(); ++i) {
            if (t[i].isPunct('('))
                ++depth;
            if (t[i].isPunct(')')) {
                // This bracket closes the column list itself. The index stays on it, and the copy
                // after the loop starts there.
                if (depth == 0)
                    break;
                --depth;
            }
            if (depth == 0 && t[i].isPunct(',')) {
                out.push_back({Token::Word, columnDefinition(def)});
                out.push_back(t[i]);
                def.clear();
                continue;
            }
            def.push_back(t[i]);
        }
        // The last definition has no comma after it, so it is still waiting here.
        out.push_back({Token::Word, columnDefinition(def)});
        // Copies the closing bracket and all that follows. If the list was never closed, i is
        // t.size() and nothing is copied.
        out.insert(out.end(), t.begin() + qsizetype(std::min(i, t.size())), t.end());
        t = std::move(out);
    } else if (kind == Statement::Alter) {
        // ALTER TABLE name ADD [COLUMN] definition
        for (size_t i = 0; i < t.size(); ++i) {
            if (!t[i].is("add"))
                continue;
            size_t d = nextSolid(t, i + 1);
            if (d < t.size() && t[d].is("column"))
                d = d + 1;
            // Everything after ADD, or after ADD COLUMN, is one definition. Its leading blank is
            // kept, since columnDefinition puts the text before the type back as it was.
            std::vector<Token> def(t.begin() + qsizetype(d), t.end());
            std::vector<Token> out(t.begin(), t.begin() + qsizetype(d));
            out.push_back({Token::Word, columnDefinition(def)});
            t = std::move(out);
            return;
        }
    }
}

// Opening brackets before the first word are skipped, so a bracketed SELECT still counts as one. A
// statement that starts with a word not listed here is Other, which MarkValues leaves alone.
Statement::Kind kindOf(const std::vector<Token>& t)
{
    size_t i = nextSolid(t, 0);
    while (i < t.size() && t[i].isPunct('('))
        i = nextSolid(t, i + 1);
    if (i >= t.size())
        return Statement::Other;
    const Token& w = t[i];
    if (w.is("select")) return Statement::Select;
    if (w.is("insert")) return Statement::Insert;
    if (w.is("update")) return Statement::Update;
    if (w.is("delete")) return Statement::Delete;
    if (w.is("alter")) return Statement::Alter;
    if (w.is("create")) return Statement::Create;
    if (w.is("drop")) return Statement::Drop;
    return Statement::Other;
}

} // namespace

Statement Translate(const QString& text)
{
    std::vector<Token> t = tokenize(text);
    Statement st;
    st.kind = kindOf(t);
    checkLikeLiterals(t);
    for (size_t i = 0; i < t.size(); ++i) {
        Token& tok = t[i];
        if (tok.kind != Token::Word)
            continue;
        // After a dot the word is a column's name, as in t.true, and must stay. "active = True"
        // becomes "active = -1".
        const bool qualified = i > 0 && t[i - 1].isPunct('.');
        if (!qualified && tok.is("true"))
            tok = {Token::Number, QStringLiteral("-1")};
        else if (!qualified && tok.is("false"))
            tok = {Token::Number, QStringLiteral("0")};
    }
    if (st.kind == Statement::Delete) {
        // DELETE * FROM t, DELETE t.* FROM t
        const size_t d = nextSolid(t, 0);
        size_t s = nextSolid(t, d + 1);
        // While end equals s there is nothing to cut out.
        size_t end = s;
        if (s < t.size() && (t[s].kind == Token::Word || t[s].kind == Token::Identifier)) {
            const size_t dot = s + 1;
            if (dot + 1 < t.size() && t[dot].isPunct('.') && t[dot + 1].isPunct('*'))
                end = dot + 2;
        } else if (s < t.size() && t[s].isPunct('*')) {
            end = s + 1;
        }
        // The cut is made only when FROM comes right after the star: "DELETE t.* FROM t" loses
        // "t.* " and becomes "DELETE FROM t".
        if (end != s && nextSolid(t, end) < t.size() && t[nextSolid(t, end)].is("from"))
            t.erase(t.begin() + qsizetype(s), t.begin() + qsizetype(nextSolid(t, end)));
    }
    rewriteColumnDefinitions(t, st.kind);
    st.sql = join(t);
    return st;
}

namespace {

// The value of a literal that a bound value can stand for with the same
// meaning; nothing for any other.
std::optional<Variant> literalValue(const Token& t)
{
    if (t.kind == Token::String)
        return Variant(unquote(t.text));
    if (t.kind != Token::Number)
        return std::nullopt;
    bool ok = false;
    // Whole numbers within a Long only: a larger one would be bound as a double.
    const int whole = t.text.toInt(&ok);
    if (ok)
        return Variant(int32_t(whole));
    const bool plain = std::all_of(t.text.begin(), t.text.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E');
    });
    const double real = t.text.toDouble(&ok);
    if (ok && plain && t.text.contains(QLatin1Char('.')))
        return Variant(real);
    return std::nullopt;
}

// True for a token after which a literal is a compared or stored value. "=" serves both, a
// comparison in WHERE and an assignment in SET.
bool comparesOrStores(const Token& t)
{
    if (t.kind == Token::Word)
        return t.is("like");
    if (t.kind != Token::Punct)
        return false;
    static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">=", "!="};
    return std::any_of(std::begin(operators), std::end(operators),
                       [&](const char* op) { return t.text == QLatin1String(op); });
}

} // namespace

// Swaps literals for "?" and notes each value at its mark's place. "a = 5 AND b = ?" after WHERE
// becomes "a = ? AND b = ?" with the marks 5 and nothing; values() given 7 then returns 5, 7.
ValueMarks MarkValues(const QString& translatedSql, Statement::Kind kind)
{
    ValueMarks out;
    out.sql = translatedSql;
    if (kind != Statement::Select && kind != Statement::Insert && kind != Statement::Update
        && kind != Statement::Delete)
        return out;
    // Date literals are plain numbers in the translated text, so they are tokenized as Number and
    // can be taken out too.
    std::vector<Token> t = tokenize(translatedSql);
    std::vector<std::optional<Variant>> marks;
    int depth = 0;
    // Once set it stays set, at any depth, so literals in "WHERE (a = 1 OR b = 2)" are found as
    // well. Literals among a select's columns come earlier and stay in the text.
    bool inWhere = false;         // past a top-level WHERE or SET
    int valuesDepth = -1;         // the depth inside VALUES (...)
    size_t previous = size_t(-1); // the solid token before
    bool changed = false;
    for (size_t i = 0; i < t.size(); ++i) {
        Token& tok = t[i];
        if (tok.kind == Token::Space)
            continue;
        if (tok.kind == Token::Punct && (tok.text == QLatin1String("?") || tok.text == QLatin1String(":")
                                          || tok.text == QLatin1String("@") || tok.text == QLatin1String("$"))) {
            const size_t next = i + 1;
            // SQLite gives a plain "?" the number after the highest one used so far, so marks
            // added among numbered or named ones would upset the match between places and values.
            if (tok.text != QLatin1String("?") || (next < t.size() && t[next].kind == Token::Number))
                return {translatedSql, {}};   // numbered or named marks: left alone
            // The caller's own mark takes a place in the list too, so that the order of marks
            // follows the order of "?" in the text.
            marks.push_back(std::nullopt);
        } else if (tok.isPunct('(')) {
            ++depth;
        } else if (tok.isPunct(')')) {
            // The first VALUES bracket has ended. Literals of further rows, as the 2 in "VALUES
            // (1), (2)", stay in the text.
            if (depth == valuesDepth)
                valuesDepth = -1;
            --depth;
        } else if (depth == 0 && (tok.is("where") || tok.is("set"))) {
            inWhere = true;
        } else if (depth == 0 && tok.is("values")) {
            valuesDepth = 1;
        } else if (tok.kind == Token::String || tok.kind == Token::Number) {
            // The token directly before must be the operator. In "a = -1" that is the minus sign,
            // so the 1 stays, and with it each translated True.
            const bool afterOperator = inWhere && previous != size_t(-1) && comparesOrStores(t[previous]);
            const bool inValues = depth == valuesDepth && previous != size_t(-1)
                                  && (t[previous].isPunct('(') || t[previous].isPunct(','));
            const size_t next = nextSolid(t, i + 1);
            // Tells a whole value from part of an expression: in "VALUES (1 + 2)" the 1 is
            // followed by an operator and stays.
            const bool alone = next >= t.size() || t[next].kind != Token::Punct || t[next].isPunct(',')
                               || t[next].isPunct(')') || t[next].isPunct(';');
            const bool valueEnds = next >= t.size() || t[next].kind == Token::Space || t[next].kind == Token::Word
                                   || alone;
            if ((afterOperator || (inValues && alone)) && valueEnds) {
                if (std::optional<Variant> v = literalValue(tok)) {
                    marks.push_back(std::move(v));
                    tok = {Token::Punct, QStringLiteral("?")};
                    changed = true;
                }
            }
        }
        previous = i;
    }
    // Marks collected from the caller's "?" alone are dropped here. An empty list makes values()
    // hand the given values through unchanged.
    if (!changed)
        return out;
    out.sql = join(t);
    out.marks = std::move(marks);
    return out;
}

std::vector<Variant> ValueMarks::values(const std::vector<Variant>& given) const
{
    if (marks.empty())
        return given;
    std::vector<Variant> out;
    out.reserve(marks.size());
    size_t next = 0;
    // Walks the marks in order: a value taken from the text goes in as it is, and an empty mark
    // uses up the next given value. With too few given, the result is shorter than marks.
    for (const std::optional<Variant>& m : marks) {
        if (m)
            out.push_back(*m);
        else if (next < given.size())
            out.push_back(given[next++]);
    }
    out.insert(out.end(), given.begin() + qsizetype(next), given.end());
    return out;
}

std::optional<QString> TableSource(const QString& source)
{
    // One name and nothing else, plain or in brackets, with blanks around it allowed. A whole
    // statement has further words and does not match, so the caller gets nothing.
    static const QRegularExpression name(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\])\s*$)"));
    const auto m = name.match(source);
    if (!m.hasMatch())
        return std::nullopt;
    return QStringLiteral("SELECT * FROM ") + m.captured(1);
}

namespace {

// The ORDER BY column numbers of a select, each one up: a column put in
// front moves every result column one place on. Numbers below 1 stay, for
// SQLite to refuse.
void shiftOrderNumbers(std::vector<Token>& t)
{
    int depth = 0;
    bool inOrder = false;
    bool termStart = false;
    for (size_t i = 0; i < t.size(); ++i) {
        Token& k = t[i];
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        if (depth != 0 || k.kind == Token::Space)
            continue;
        if (k.is("order")) {
            // Continues after BY, so that BY itself is not taken for the start of a term.
            const size_t by = nextSolid(t, i + 1);
            inOrder = by < t.size() && t[by].is("by");
            if (inOrder)
                i = by;
            termStart = inOrder;
            continue;
        }
        if (k.is("limit") || k.is("offset"))
            inOrder = false;
        if (!inOrder)
            continue;
        if (k.isPunct(',')) {
            termStart = true;
            continue;
        }
        // Only the first token of a term can be a column number. In "ORDER BY a + 2" the 2 is part
        // of an expression and stays.
        const bool atStart = termStart;
        termStart = false;
        if (!atStart || k.kind != Token::Number)
            continue;
        const size_t next = nextSolid(t, i + 1);
        const bool alone = next >= t.size() || t[next].isPunct(',') || t[next].isPunct(';') || t[next].is("asc")
                           || t[next].is("desc") || t[next].is("collate") || t[next].is("nulls");
        bool whole = false;
        const qlonglong n = k.text.toLongLong(&whole);
        // With one column put in front, "ORDER BY 2 DESC, 1" becomes "ORDER BY 3 DESC, 2".
        if (alone && whole && n >= 1)
            k.text = QString::number(n + 1);
    }
}

} // namespace

std::optional<SingleTableSelect> AsSingleTableSelect(const QString& translatedSql)
{
    std::vector<Token> t = tokenize(translatedSql);
    const size_t sel = nextSolid(t, 0);
    if (sel >= t.size() || !t[sel].is("select"))
        return std::nullopt;
    size_t from = sel + 1;
    for (; from < t.size(); ++from) {
        const Token& k = t[from];
        if (k.is("from"))
            break;
        // With any of these a result row may not stand for one table row, so it would have no
        // rowid to be written back by. A bracket may belong to an aggregate such as Count(*).
        if (k.isPunct('(') || k.is("distinct") || k.is("top") || k.is("distinctrow"))
            return std::nullopt;
    }
    const size_t table = nextSolid(t, from + 1);
    if (from >= t.size() || table >= t.size() || (t[table].kind != Token::Word && t[table].kind != Token::Identifier))
        return std::nullopt;
    // Only the end, WHERE or ORDER may follow the table. A comma, an alias or a JOIN is refused,
    // so the rowid can only belong to this table.
    const size_t next = nextSolid(t, table + 1);
    if (next < t.size() && !t[next].is("where") && !t[next].is("order"))
        return std::nullopt;
    // Brackets are not tracked here, so one of these words inside a subquery also gives nothing.
    for (size_t i = next; i < t.size(); ++i)
        if (t[i].is("group") || t[i].is("union") || t[i].is("having") || t[i].is("join"))
            return std::nullopt;
    SingleTableSelect out;
    out.table = bareName(t[table].text);
    shiftOrderNumbers(t);
    // "SELECT name FROM people ORDER BY 1" becomes "SELECT people.rowid, name FROM people ORDER BY
    // 2". The name goes in with any brackets it had, while out.table holds it without them.
    out.sqlWithRowid = join(t, 0, sel + 1) + QLatin1Char(' ') + t[table].text + QStringLiteral(".rowid, ")
                       + join(t, nextSolid(t, sel + 1));
    return out;
}

namespace {

// Keywords are Word tokens as well, so this tells only the form of a token; clause words need
// their own test.
bool isName(const Token& t)
{
    return t.kind == Token::Word || t.kind == Token::Identifier;
}

// Where a select's SELECT, FROM, WHERE (after the FROM) and ORDER words stand
// outside brackets (t.size() for one it lacks); nothing when it is no
// select, its brackets do not match, or it holds one of the refused words or
// a second ORDER outside brackets.
struct Clauses {
    size_t select, from, where, order;
};
std::optional<Clauses> clausesOf(const std::vector<Token>& t, std::initializer_list<const char*> refused)
{
    const size_t none = t.size();
    Clauses c{nextSolid(t, 0), none, none, none};
    if (c.select >= none || !t[c.select].is("select"))
        return std::nullopt;
    int depth = 0;
    for (size_t i = c.select + 1; i < none; ++i) {
        const Token& k = t[i];
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        // Words in brackets belong to a subquery or a function and are passed over, so a UNION
        // inside "IN (SELECT ...)" is not refused.
        if (depth != 0 || k.kind != Token::Word)
            continue;
        for (const char* word : refused)
            if (k.is(word))
                return std::nullopt;
        if (k.is("from") && c.from == none)
            c.from = i;
        else if (k.is("where") && c.from != none && c.where == none)
            c.where = i;
        else if (k.is("order")) {
            if (c.order != none)
                return std::nullopt;
            c.order = i;
        }
    }
    // With unmatched brackets the depth was wrong somewhere, and the places found cannot be relied
    // on.
    if (depth != 0)
        return std::nullopt;
    return c;
}

} // namespace

std::optional<OrderedSelect> AsOrderedSelect(const QString& translatedSql)
{
    const std::vector<Token> t = tokenize(translatedSql);
    // Anything that makes the order more than a sort of the whole result.
    const std::optional<Clauses> c =
        clausesOf(t, {"union", "intersect", "except", "limit", "offset", "top", "collate", "nulls"});
    // Both FROM and ORDER have to be there, in that sequence.
    if (!c || c->from == t.size() || c->order == t.size() || c->order < c->from)
        return std::nullopt;
    const size_t from = c->from, order = c->order;

    OrderedSelect out;
    // The FROM list: table names and commas only, no alias, no JOIN.
    size_t i = nextSolid(t, from + 1);
    for (;;) {
        if (i >= t.size() || !isName(t[i]))
            return std::nullopt;
        out.tables.push_back(bareName(t[i].text));
        i = nextSolid(t, i + 1);
        if (i < t.size() && t[i].isPunct(',')) {
            i = nextSolid(t, i + 1);
            continue;
        }
        break;
    }
    // The list must run straight into a clause word. An alias or JOIN stops the loop above on some
    // other word and is refused here.
    if (i >= t.size() || !(t[i].is("where") || t[i].is("group") || t[i].is("having") || t[i].is("order")))
        return std::nullopt;

    size_t j = nextSolid(t, order + 1);
    if (j >= t.size() || !t[j].is("by"))
        return std::nullopt;
    j = nextSolid(t, j + 1);
    for (;;) {
        // A column number such as "ORDER BY 2" is not a name and gives nothing.
        if (j >= t.size() || !isName(t[j]))
            return std::nullopt;
        OrderTerm term;
        term.column = bareName(t[j].text);
        j = nextSolid(t, j + 1);
        if (j < t.size() && t[j].isPunct('.')) {
            j = nextSolid(t, j + 1);
            if (j >= t.size() || !isName(t[j]))
                return std::nullopt;
            // The name read first was the table: "t.name DESC" gives table t, column name,
            // descending.
            term.table = term.column;
            term.column = bareName(t[j].text);
            j = nextSolid(t, j + 1);
        }
        if (j < t.size() && (t[j].is("asc") || t[j].is("desc"))) {
            term.descending = t[j].is("desc");
            j = nextSolid(t, j + 1);
        }
        out.terms.push_back(term);
        if (j < t.size() && t[j].isPunct(',')) {
            j = nextSolid(t, j + 1);
            continue;
        }
        if (j < t.size() && t[j].isPunct(';'))
            j = nextSolid(t, j + 1);
        // Anything left after the last term, such as the bracket in "ORDER BY lower(a)", means
        // that it was not a plain column.
        if (j < t.size())
            return std::nullopt;
        break;
    }
    // Cuts at ORDER, which also drops a closing semicolon.
    out.sqlWithoutOrder = join(t, 0, order).trimmed();
    return out;
}

// Doubles a quote inside the name, so a"b becomes "a""b". tokenize would turn the result into a
// string, so it must go only into text that is not tokenized again, such as the condition given to
// WithRowCondition.
QString QuoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The condition is added as plain text and without brackets. AND binds tighter than OR, so a
// condition with an outer OR has to bring its own brackets.
std::optional<QString> WithRowCondition(const QString& sqlWithoutOrder, const QString& condition)
{
    const std::vector<Token> t = tokenize(sqlWithoutOrder);
    const std::optional<Clauses> c = clausesOf(
        t, {"distinct", "distinctrow", "top", "group", "having", "window", "union", "intersect", "except", "limit", "order"});
    if (!c || c->from == t.size())
        return std::nullopt;
    // Nothing in brackets among the columns: a function there may aggregate.
    for (size_t i = c->select + 1; i < c->from; ++i)
        if (t[i].isPunct('('))
            return std::nullopt;
    // A comment could swallow the condition.
    for (size_t i = c->select + 1; i + 1 < t.size(); ++i)
        if ((t[i].isPunct('-') && t[i + 1].isPunct('-')) || (t[i].isPunct('/') && t[i + 1].isPunct('*')))
            return std::nullopt;
    QString out = join(t, 0, t.size()).trimmed();
    // After a semicolon the condition would stand outside the statement.
    if (out.endsWith(QLatin1Char(';')))
        return std::nullopt;
    // "SELECT a FROM t" with the condition b > 3 gives "SELECT a FROM t WHERE b > 3". It can go at
    // the very end because clausesOf has refused the clauses that would follow a WHERE.
    if (c->where == t.size())
        return out + QStringLiteral(" WHERE ") + condition;
    // The statement's own condition in brackets, so that an OR in it stays its own.
    return join(t, 0, c->where + 1) + QStringLiteral(" (\n") + join(t, c->where + 1).trimmed() + QStringLiteral("\n) AND ")
           + condition;
}

} // namespace dao::detail
