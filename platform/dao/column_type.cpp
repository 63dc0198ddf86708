/*
 * Maps declared SQLite column types onto the db* types and converts values in both directions.
 * ParseDeclaredType turns a declaration into a ColumnType, and the other conversions take their
 * rules from it. On the way out of the file, FromStored starts from SQLite's storage class and
 * shapes the value to the column. On the way in, ToColumn converts or refuses a value, and
 * BindValue then hands the result to a statement. No state is kept between calls.
 */
#include "platform/dao/column_type.h"

#include "platform/dao/dao.h"
#include "platform/dao/fail.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace dao::detail {

namespace {

// A case-sensitive substring test, so ParseDeclaredType upper-cases the declaration first and
// passes its words in capitals.
bool has(const QString& s, const char* word) { return s.contains(QLatin1String(word)); }

// Converts by way of double for the Byte, Integer and Long columns. The range is tested after
// rounding: for a byte, 255.4 becomes 255 and fits, while 255.5 rounds to the even 256 and
// overflows.
template <class T>
Variant whole(const Variant& v)
{
    double d = 0;
    try {
        d = v.toDouble();
    } catch (const RtError&) {
        Fail(err::DataTypeConversion, SrcField);
    }
    const double r = RoundHalfEven(d);
    // NaN compares false with both bounds, so the finiteness test has to stand beside them to keep
    // it from reaching the cast.
    if (!std::isfinite(r) || r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        Fail(err::NumericOverflow, SrcField);
    return Variant(T(r));
}

} // namespace

// The order of the tests matters, because several of them look for a part of the name. Exact names
// such as SMALLINT and LONGTEXT have to be matched before the looser searches for INT and TEXT
// further down would claim them.
ColumnType ParseDeclaredType(const char* declared)
{
    ColumnType t;
    if (!declared)
        return t;
    QString d = QString::fromUtf8(declared).toUpper().trimmed();
    const int open = int(d.indexOf(QLatin1Char('(')));
    int size = -1;
    // Splits off the part in parentheses: "VARCHAR(50)" leaves VARCHAR with size 50.
    // "DECIMAL(10,2)" leaves DECIMAL, and its "10,2" does not parse as one integer, so size
    // becomes 0, which no numeric type reads.
    if (open >= 0) {
        const int close = int(d.indexOf(QLatin1Char(')'), open));
        size = d.mid(open + 1, close - open - 1).trimmed().toInt();
        d = d.left(open).trimmed();
    }
    if (has(d, "COUNTER") || has(d, "AUTOINC")) {
        t.type = dbLong;
        t.counter = true;
    } else if (d == QLatin1String("TINYINT") || d == QLatin1String("BYTE")) {
        t.type = dbByte;
    } else if (d == QLatin1String("SMALLINT") || d == QLatin1String("SHORT") || d == QLatin1String("INTEGER2")) {
        t.type = dbInteger;
    } else if (d == QLatin1String("YESNO") || d == QLatin1String("BIT") || d == QLatin1String("BOOLEAN")
               || d == QLatin1String("LOGICAL")) {
        t.type = dbBoolean;
    } else if (has(d, "DATE") || has(d, "TIME")) {
        t.type = dbDate;
    } else if (d == QLatin1String("REAL") || d == QLatin1String("SINGLE") || d == QLatin1String("FLOAT4")) {
        t.type = dbSingle;
    } else if (d == QLatin1String("DOUBLE") || d == QLatin1String("FLOAT") || d == QLatin1String("NUMERIC")
               || d == QLatin1String("DECIMAL") || d == QLatin1String("NUMBER") || d == QLatin1String("CURRENCY")
               || d == QLatin1String("MONEY")) {
        t.type = dbDouble;
    } else if (d == QLatin1String("LONGTEXT") || d == QLatin1String("MEMO") || d == QLatin1String("LONGCHAR")
               || d == QLatin1String("CLOB")) {
        t.type = dbMemo;
    } else if (has(d, "INT") || d == QLatin1String("LONG")) {
        t.type = dbLong;
    } else if (has(d, "CHAR") || has(d, "TEXT") || has(d, "STRING")) {
        t.type = dbText;
        // A text column without a positive length gets 255, so plain TEXT holds up to 255
        // characters here and only the memo names are unlimited.
        t.size = size > 0 ? size : 255;
    } else {
        // A name that matched nothing above, BLOB for instance, is treated as a double.
        t.type = dbDouble;
    }
    return t;
}

int FieldSize(const ColumnType& t)
{
    switch (t.type) {
    case dbText: return t.size;
    case dbBoolean: case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong: case dbSingle: return 4;
    case dbDouble: case dbDate: return 8;
    default: return 0;
    }
}

// Only the argument that belongs to storageClass is used: i for integers, d for floats, text and
// bytes for the rest. The column type then refines integers and floats, while stored text comes
// back as a string whatever the column's type.
Variant FromStored(int storageClass, long long i, double d, const char* text, int bytes, const ColumnType& t)
{
    switch (storageClass) {
    case SQLITE_NULL:
        return Variant::Null();
    case SQLITE_INTEGER:
        switch (t.type) {
        case dbBoolean: return Variant(i != 0);
        // A number outside the column's range is not cut down: the break leaves the inner switch
        // and 300 in a byte column comes back as a 64-bit 300. Integer columns behave the same
        // way.
        case dbByte: if (i >= 0 && i <= 255) return Variant(uint8_t(i)); break;
        case dbInteger: if (i >= -32768 && i <= 32767) return Variant(int16_t(i)); break;
        case dbSingle: return Variant(float(i));
        case dbDouble: return Variant(double(i));
        case dbDate: return Variant::fromDate(double(i));
        case dbText: case dbMemo: return Variant(QString::number(i));
        default: break;
        }
        return Variant(int64_t(i));
    case SQLITE_FLOAT:
        switch (t.type) {
        case dbSingle: return Variant(float(d));
        case dbDate: return Variant::fromDate(d);
        // Fifteen significant digits hide binary rounding noise, so 0.30000000000000004 reads as
        // 0.3.
        case dbText: case dbMemo: return Variant(QString::number(d, 'g', 15));
        default: return Variant(d);
        }
    default:
        return Variant(QString::fromUtf8(text, bytes));
    }
}

// Counts a surrogate pair as one character, so an emoji that takes two QChars uses up one place of
// the column's size. An unpaired surrogate also counts as one.
int TextLength(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

Variant ToColumn(const Variant& value, const ColumnType& t)
{
    // Empty and Null both become Null before the type is looked at, so no conversion below meets
    // either.
    if (value.isNull() || value.isEmpty())
        return Variant::Null();
    switch (t.type) {
    case dbText:
    case dbMemo: {
        // A Boolean becomes the text -1 or 0, the same numbers BindValue stores for it.
        const QString s = value.type() == Variant::Type::Boolean ? QString::number(value.toBool() ? -1 : 0)
                                                                 : value.toString();
        if (t.type == dbText && TextLength(s) > t.size)
            Fail(err::FieldTooSmall, SrcField);
        return Variant(s);
    }
    case dbByte: return whole<uint8_t>(value);
    case dbInteger: return whole<int16_t>(value);
    case dbLong: return whole<int32_t>(value);
    case dbSingle:
    case dbDouble: {
        double d = 0;
        try {
            d = value.toDouble();
        } catch (const RtError&) {
            Fail(err::DataTypeConversion, SrcField);
        }
        if (t.type == dbSingle) {
            // Only a finite value beyond float's range, such as 1e39, is refused. Infinities and
            // NaN pass this test.
            if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
                Fail(err::NumericOverflow, SrcField);
            return Variant(float(d));
        }
        return Variant(d);
    }
    case dbBoolean:
        try {
            return Variant(value.toBool());
        } catch (const RtError&) {
            Fail(err::DataTypeConversion, SrcField);
        }
    case dbDate:
        try {
            return Variant::fromDate(value.toDateValue());
        } catch (const RtError&) {
            Fail(err::DataTypeConversion, SrcField);
        }
    default:
        return value;
    }
}

// The index counts from 1, as SQLite's parameters do.
void BindValue(sqlite3_stmt* stmt, int index, const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Variant::Type::Boolean:
        sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
        break;
    case Variant::Type::Byte:
    case Variant::Type::Integer:
    case Variant::Type::Long:
        sqlite3_bind_int64(stmt, index, v.toLong());
        break;
    case Variant::Type::LongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case Variant::Type::Single:
    case Variant::Type::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case Variant::Type::Date:
        sqlite3_bind_double(stmt, index, v.toDateValue());
        break;
    case Variant::Type::String: {
        const QByteArray bytes = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because bytes is
        // destroyed at the end of this block, before the statement is stepped.
        sqlite3_bind_text64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

} // namespace dao::detail
