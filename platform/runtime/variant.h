#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <variant>

// The runtime's variant: Empty, Null, the numeric widths the program uses,
// Boolean, text and date, and whole numbers too large for a double to hold
// exactly (64-bit integers read from a database). Dates are day values (days since 30 December 1899,
// the time of day as the fraction).
struct DateValue {
    double days = 0;
    bool operator==(const DateValue&) const = default;
};

class Variant {
public:
    enum class Type { Empty, Null, Byte, Integer, Long, Single, Double, Boolean, String, Date, LongLong };

    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    static Variant Null() { Variant v; v.value_ = NullTag{}; return v; }

    Variant() = default;
    Variant(uint8_t v) : value_(v) {}
    Variant(int16_t v) : value_(v) {}
    Variant(int32_t v) : value_(v) {}
    // Kept as Long when it fits, as Double when a double holds it exactly
    // (up to 2^53), else as LongLong.
    Variant(int64_t v);
    Variant(float v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(const QString& v) : value_(v) {}
    Variant(const char* v) : value_(QString::fromUtf8(v)) {}
    static Variant fromDate(double dayValue);
    static Variant fromDate(const QDate& day);

    Type type() const;
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumeric() const;   // a number type, a Boolean or a date
    bool isText() const { return type() == Type::String; }

    // Conversions with the runtime's rules: numbers round halves to even when
    // they become whole, a value outside the target's range raises error 6,
    // text that is not a number raises 13, Null raises 94.
    uint8_t toByte() const;
    int16_t toInteger() const;
    int32_t toLong() const;
    double toDouble() const;
    int64_t toLongLong() const;   // a LongLong exactly, any other value as a whole number
    bool toBool() const;
    QString toString() const;     // Null and Empty give ""
    double toDateValue() const;
    QDate toDate() const;

    bool operator==(const Variant& other) const;

private:
    using Store = std::variant<std::monostate, NullTag, uint8_t, int16_t, int32_t, float, double, bool, QString, DateValue, int64_t>;
    Store value_;
};

// Conversion functions as the program's code calls them.
uint8_t CByte(const Variant& v);
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);
QString CStr(const Variant& v);
bool IsNull(const Variant& v);
bool IsEmpty(const Variant& v);
bool IsNumeric(const Variant& v);
// Null becomes "" (text) or the given value.
QString NzText(const Variant& v);

// Banker's rounding to a whole number, as the runtime's conversions do.
double RoundHalfEven(double x);

// Val: the leading number of a text ("12abc" is 12, "&H1F" is 31, "" is 0).
double Val(const QString& text);
// Str$: a number as text with a leading blank for positive values.
QString Str(double value);
