#include "platform/runtime/variant.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/error.h"

#include <cmath>
#include <limits>

namespace {

// Day 0 of the date values, so 1 January 1900 is day 2.
const QDate kDayZero(1899, 12, 30);

// Text to number as the conversions read it: blanks around, a sign, decimals,
// an exponent, and the hex and octal forms; anything else is a type mismatch.
// A plain run of decimal digits, as ids and counts are written, reads the
// same in every locale: it needs no parser.
bool plainDigits(const QString& text, double& value)
{
    const qsizetype n = text.size();
    // Fifteen digits stay below 2^53, so the sum cannot overflow and the double is exact. Longer
    // or empty text is left to the full parser.
    if (n == 0 || n > 15)
        return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    value = double(v);
    return true;
}

double textToNumber(const QString& text)
{
    if (double plain = 0; plainDigits(text, plain))
        return plain;
    const QString t = text.trimmed();
    if (t.isEmpty())
        Raise(rterr::TypeMismatch);
    if (t.startsWith("&H", Qt::CaseInsensitive) || t.startsWith("&O", Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = t.mid(2);
        qlonglong n = digits.toLongLong(&ok, t[1].toUpper() == 'H' ? 16 : 8);
        // toLongLong accepts a sign of its own, so one directly after the prefix is refused here:
        // "&H-1" is a type mismatch.
        if (!ok || digits.startsWith('-') || digits.startsWith('+'))
            Raise(rterr::TypeMismatch);
        // Up to 32 bits read as a signed Long, as "&HFFFFFFFF" is -1.
        if (n > 0x7FFFFFFFLL && n <= 0xFFFFFFFFLL)
            n -= 0x100000000LL;
        return double(n);
    }
    bool ok = false;
    // The system's locale has the first say, and its reading wins where both would accept the
    // text. Only what it refuses is tried again with the point as decimal separator.
    double d = QLocale::system().toDouble(t, &ok);
    if (!ok)
        d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        if (t.compare("True", Qt::CaseInsensitive) == 0)
            return -1;
        if (t.compare("False", Qt::CaseInsensitive) == 0)
            return 0;
        Raise(rterr::TypeMismatch);
    }
    return d;
}

// A number as the runtime writes it: shortest form, "E+15" exponents.
QString numberText(double d, int precision)
{
    QString t = QString::number(d, 'g', precision);
    t.replace(QLatin1Char('e'), QLatin1Char('E'));
    return t;
}

template <class T>
T wholeInRange(double d)
{
    // Rounding comes before the range check, so for a byte 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows. The limits compare exactly because the types used here have at
    // most 32 bits.
    const double r = RoundHalfEven(d);
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        Raise(rterr::Overflow);
    return T(r);
}

} // namespace

Variant::Variant(int64_t v)
{
    // Beyond 2^53 neighbouring whole numbers share one double. So 3000000000 is stored as Double,
    // but 9007199254740993 stays a 64-bit integer.
    constexpr int64_t exactInDouble = int64_t(1) << 53;
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        value_ = int32_t(v);
    else if (v >= -exactInDouble && v <= exactInDouble)
        value_ = double(v);
    else
        value_ = v;
}

Variant Variant::fromDate(double dayValue)
{
    Variant v;
    v.value_ = DateValue{dayValue};
    return v;
}

Variant Variant::fromDate(const QDate& day)
{
    return fromDate(double(kDayZero.daysTo(day)));
}

Variant::Type Variant::type() const
{
    // The order of the names in Type must match the order of the alternatives in Store, since the
    // index is cast directly. A new type has to go into the same place in both, and into the
    // switches below.
    return static_cast<Type>(value_.index());
}

bool Variant::isNumeric() const
{
    switch (type()) {
    case Type::Byte: case Type::Integer: case Type::Long: case Type::Single:
    case Type::Double: case Type::Boolean: case Type::Date: case Type::LongLong:
        return true;
    default:
        return false;
    }
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Empty: return 0;
    case Type::Null: Raise(94);
    case Type::Byte: return std::get<uint8_t>(value_);
    case Type::Integer: return std::get<int16_t>(value_);
    case Type::Long: return std::get<int32_t>(value_);
    case Type::Single: return std::get<float>(value_);
    case Type::Double: return std::get<double>(value_);
    // True counts as -1, not 1, so arithmetic on a converted Boolean must expect the negative
    // value.
    case Type::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case Type::String: return textToNumber(std::get<QString>(value_));
    case Type::Date: return std::get<DateValue>(value_).days;
    case Type::LongLong: return double(std::get<int64_t>(value_));
    }
    return 0;
}

int64_t Variant::toLongLong() const
{
    if (type() == Type::LongLong)
        return std::get<int64_t>(value_);
    const double r = RoundHalfEven(toDouble());
    // 2^63 itself is beyond the range; every double below it is a whole int64.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        Raise(rterr::Overflow);
    return int64_t(r);
}

uint8_t Variant::toByte() const { return wholeInRange<uint8_t>(toDouble()); }
int16_t Variant::toInteger() const { return wholeInRange<int16_t>(toDouble()); }
int32_t Variant::toLong() const { return wholeInRange<int32_t>(toDouble()); }

bool Variant::toBool() const
{
    if (type() == Type::Boolean)
        return std::get<bool>(value_);
    // Text goes through the number parser, so "0" and "False" give false, "2" gives true, and a
    // word that is neither number nor Boolean raises 13. Null raises 94.
    return toDouble() != 0;
}

QString Variant::toString() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null: return QString();
    case Type::Byte: return QString::number(std::get<uint8_t>(value_));
    case Type::Integer: return QString::number(std::get<int16_t>(value_));
    case Type::Long: return QString::number(std::get<int32_t>(value_));
    case Type::Single: return numberText(double(std::get<float>(value_)), 7);
    // Fifteen digits hide the binary remainder of a double, so 0.1 + 0.2 is written as 0.3. A
    // Single gets 7 for the same reason, as widening it to double would otherwise show digits it
    // never held.
    case Type::Double: return numberText(std::get<double>(value_), 15);
    case Type::Boolean: return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::String: return std::get<QString>(value_);
    case Type::Date: return ShortDateText(toDate());
    case Type::LongLong: return QString::number(std::get<int64_t>(value_));
    }
    return QString();
}

double Variant::toDateValue() const
{
    // Text is read as a date here and never as a day number; the other types use their numeric
    // value as the day count.
    if (type() == Type::String) {
        const std::optional<QDate> d = ParseDateText(std::get<QString>(value_));
        if (!d)
            Raise(rterr::TypeMismatch);
        return DayValue(*d);
    }
    return toDouble();
}

QDate Variant::toDate() const
{
    // The fraction is the time of day and is dropped: 2.75 gives day 2, 1 January 1900.
    return kDayZero.addDays(qint64(std::floor(toDateValue())));
}

bool Variant::operator==(const Variant& other) const
{
    // The types must match as well as the values: a Long 1 differs from a Double 1, and Empty
    // differs from "". Two Nulls are equal.
    return value_ == other.value_;
}

uint8_t CByte(const Variant& v) { return v.toByte(); }
int16_t CInt(const Variant& v) { return v.toInteger(); }
int32_t CLng(const Variant& v) { return v.toLong(); }
double CDbl(const Variant& v) { return v.toDouble(); }
bool CBool(const Variant& v) { return v.toBool(); }
QString CStr(const Variant& v)
{
    // Null is stopped here because toString would quietly give ""; NzText is the call for that
    // result.
    if (v.isNull())
        Raise(94);
    return v.toString();
}
bool IsNull(const Variant& v) { return v.isNull(); }
bool IsEmpty(const Variant& v) { return v.isEmpty(); }
bool IsNumeric(const Variant& v)
{
    if (v.isNumeric() || v.isEmpty())
        return true;
    if (!v.isText())
        return false;
    try {
        textToNumber(v.toString());
        return true;
    } catch (const RtError&) {
        return false;
    }
}
QString NzText(const Variant& v) { return v.toString(); }

double RoundHalfEven(double x)
{
    return std::nearbyint(x); // the default rounding mode rounds halves to even
}

double Val(const QString& text)
{
    // Blanks, tabs and line feeds are passed over anywhere in the number.
    QString s;
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            s += c;
    if (s.startsWith("&H", Qt::CaseInsensitive) || s.startsWith("&O", Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == 'H' ? 16 : 8;
        int i = 2;
        qlonglong n = 0;
        while (i < s.size()) {
            const int d = s[i].isDigit() ? s[i].digitValue()
                        : (base == 16 && s[i].toUpper() >= 'A' && s[i].toUpper() <= 'F') ? s[i].toUpper().unicode() - 'A' + 10 : -1;
            // Reading stops at the first character that is no digit of the base: "&O178" takes 1
            // and 7 and gives 15.
            if (d < 0 || d >= base)
                break;
            n = n * base + d;
            ++i;
        }
        return double(n);
    }
    int i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i].isDigit())
            ++i;
    }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        int j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        // The exponent counts only if a digit follows, and until then i stays before the letter.
        // So "5E+" gives 5, while "1D3" gives 1000.
        if (j < s.size() && s[j].isDigit()) {
            while (j < s.size() && s[j].isDigit())
                ++j;
            i = j;
        }
    }
    QString num = s.left(i);
    num.replace('D', 'E').replace('d', 'e');
    bool ok = false;
    const double d = num.toDouble(&ok);
    // Nothing is raised for text without a leading number: "abc" leaves num empty, the parse fails
    // and the result is 0.
    return ok ? d : 0;
}

QString Str(double value)
{
    QString t = numberText(value, 15);
    // Str$ drops the zero before the decimal point: " .5", "-.5".
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return value >= 0 ? QStringLiteral(" ") + t : t;
}
