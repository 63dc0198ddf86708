/*
 * Converts between calendar dates, fractional day values and text in a locale's formats. Reading
 * splits the text into runs of digits and letters, then pairs them by position with the fields of
 * the locale's own short-date format, so one text can mean different days under different locales.
 * IsDate applies that reader to text with the system locale, and Now packs date and clock time
 * into one day value.
 */
#include "platform/runtime/dates.h"

#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);

enum class Field { Day, Month, MonthName, Year, WeekDay };

// The order of the fields in the system's short-date format.
QList<Field> shortDateFields(const QLocale& locale)
{
    // A run of one letter is one field and its length picks the kind: "dddd, d MMM yyyy" gives
    // WeekDay, Day, MonthName, Year. Separators add nothing.
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    QList<Field> fields;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        if (c == QLatin1Char('d'))
            fields << (n >= 3 ? Field::WeekDay : Field::Day);
        else if (c == QLatin1Char('M'))
            fields << (n >= 3 ? Field::MonthName : Field::Month);
        else if (c == QLatin1Char('y'))
            fields << Field::Year;
        else if (c == QLatin1Char('\'')) {
            // Quoted literal text.
            n = 1;
            while (i + n < f.size() && f[i + n] != QLatin1Char('\''))
                ++n;
            // Steps past the closing quote, so the d in a literal such as 'de' is not taken for a
            // day field.
            ++n;
        }
        i += n;
    }
    return fields;
}

int monthOfName(const QString& word, const QLocale& locale)
{
    // The C locale adds the English names, so "March" still reads under a German locale.
    const QLocale locales[] = {locale, QLocale::c()};
    for (const QLocale& l : locales)
        for (int m = 1; m <= 12; ++m)
            for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                for (QString n : {l.monthName(m, format), l.standaloneMonthName(m, format)}) {
                    // Tokens hold no punctuation, so an abbreviation such as "Jan." must lose its
                    // period to match.
                    if (n.endsWith(QLatin1Char('.')))
                        n.chop(1);
                    if (!n.isEmpty() && word.compare(n, Qt::CaseInsensitive) == 0)
                        return m;
                }
            }
    // ParseDateText also uses the 0 to tell which words to drop.
    return 0;
}

struct Token {
    QString text;
    bool number;
};

// Splits wherever digits, letters and other characters meet, so "5Mar24" gives 5, Mar and 24
// without separators.
QList<Token> tokens(const QString& text)
{
    QList<Token> out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isDigit() || c.isLetter()) {
            const bool number = c.isDigit();
            qsizetype j = i;
            while (j < text.size() && (number ? text[j].isDigit() : text[j].isLetter()))
                ++j;
            out << Token{text.mid(i, j - i), number};
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

int windowedYear(const QString& digits)
{
    const int y = digits.toInt();
    // The count of digits decides, not the value: "29" gives 2029 and "30" gives 1930, but "0029"
    // stays year 29.
    if (digits.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

} // namespace

double DayValue(const QDate& day) { return double(kDayZero.daysTo(day)); }

QDate DateOfDayValue(double dayValue)
{
    // The fraction is the time of day and is dropped: 2.75 gives day 2, 1 January 1900.
    return kDayZero.addDays(qint64(std::floor(dayValue)));
}

QString ShortDateText(const QDate& day)
{
    return QLocale::system().toString(day, QLocale::ShortFormat);
}

QString LongDateText(const QDate& day)
{
    return QLocale::system().toString(day, QLocale::LongFormat);
}

QChar TimeSeparator()
{
    const QString f = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Starting at the hour skips an AM/PM marker placed before it. A quoted separator yields the
    // character after the quote, so "HH'h'mm" gives h.
    const qsizetype h = f.indexOf(QRegularExpression(QStringLiteral("[Hh]")));
    for (qsizetype i = h < 0 ? 0 : h; i < f.size(); ++i)
        if (!f[i].isLetter())
            return f[i] == QLatin1Char('\'') && i + 1 < f.size() ? f[i + 1] : f[i];
    return QLatin1Char(':');
}

QString HoursMinutesText(const QTime& time)
{
    return QStringLiteral("%1%2%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(TimeSeparator())
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> ParseDateText(const QString& text)
{
    return ParseDateText(text, QLocale::system());
}

std::optional<QDate> ParseDateText(const QString& text, const QLocale& locale)
{
    const QList<Token> toks = tokens(text);
    if (toks.size() < 2 || toks.size() > 4)
        return std::nullopt;

    int day = 0, month = 0, year = 0;
    bool haveYear = false;
    // The separators are gone by now, so "2024/3/5" takes this branch as well.
    if (toks.size() == 3 && toks[0].number && toks[0].text.size() == 4 && toks[1].number && toks[2].number) {
        // yyyy-MM-dd, whatever the locale.
        year = toks[0].text.toInt();
        month = toks[1].text.toInt();
        day = toks[2].text.toInt();
        haveYear = true;
    } else {
        QList<Field> fields = shortDateFields(locale);
        // Words that name no month leave the values below, so WeekDay must leave the fields too or
        // the positions would not line up.
        fields.removeAll(Field::WeekDay);
        QList<Token> values = toks;
        // A weekday name in the text is passed over.
        values.erase(std::remove_if(values.begin(), values.end(), [&](const Token& t) {
                         return !t.number && monthOfName(t.text, locale) == 0;
                     }),
                     values.end());
        if (values.size() < 2 || values.size() > 3)
            return std::nullopt;
        // Two values mean the year was left out: "3/5" under "M/d/yy" pairs with Month and Day,
        // giving 5 March.
        if (values.size() == 2)
            fields.removeAll(Field::Year);
        if (fields.size() != values.size())
            return std::nullopt;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Token& t = values[i];
            switch (fields[i]) {
            case Field::Day:
                if (!t.number)
                    return std::nullopt;
                day = t.text.toInt();
                break;
            case Field::Month:
            case Field::MonthName:
                // A word still in values names a month, so monthOfName cannot give 0 here.
                month = t.number ? t.text.toInt() : monthOfName(t.text, locale);
                break;
            case Field::Year:
                if (!t.number)
                    return std::nullopt;
                year = windowedYear(t.text);
                haveYear = true;
                break;
            case Field::WeekDay:
                break;
            }
        }
    }
    if (!haveYear)
        year = QDate::currentDate().year();
    const QDate d(year, month, day);
    // Rejects days such as 31 April, and the 0 that toInt gives for a digit run too long for an
    // int.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QDate Today() { return QDate::currentDate(); }

Variant Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both parts come from one clock reading, so midnight cannot fall between them. The fraction
    // is 0.5 at noon.
    return Variant::fromDate(DayValue(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0);
}

float Timer()
{
    // A float this large is coarse: from 65536 seconds (18:12:16) on, neighbouring values lie
    // 1/128 second apart.
    return float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

Variant CDate(const Variant& value)
{
    if (value.isNull())
        Raise(94);
    if (value.type() == Variant::Type::Date)
        return value;
    return Variant::fromDate(value.toDateValue());
}

bool IsDate(const Variant& value)
{
    if (value.type() == Variant::Type::Date)
        return true;
    // A plain number is not a date here, although CDate accepts one as a day value.
    return value.isText() && ParseDateText(value.toString()).has_value();
}
