/*
 * Turns a value into text by a named format or a picture of 0 and # slots. Format settles Null,
 * the date names and text that is not numeric first; what remains goes through formatPicture,
 * which parses the picture, rounds on decimal digits and then trims or pads to the slots.
 */
#include "platform/runtime/format.h"

#include "platform/runtime/dates.h"
#include "platform/runtime/variant.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

struct Picture {
    QString prefix;
    QString suffix;
    int minInteger = 0;    // '0's before the point
    int minDecimals = 0;   // '0's after the point
    int maxDecimals = 0;   // '0's and '#'s after the point
    bool point = false;
    bool percent = false;
};

bool isDigitSlot(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Text before the first slot or point becomes the prefix and text after the last one the suffix:
// "$0.0#%" gives "$" and "%", one required decimal and at most two.
Picture parsePicture(const QString& pattern)
{
    Picture p;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (isDigitSlot(pattern[i]) || pattern[i] == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0) {
        p.prefix = pattern;
    } else {
        p.prefix = pattern.left(first);
        p.suffix = pattern.mid(last + 1);
        bool afterPoint = false;
        for (qsizetype i = first; i <= last; ++i) {
            const QChar c = pattern[i];
            if (c == QLatin1Char('.')) {
                afterPoint = true;
                p.point = true;
            } else if (c == QLatin1Char('0')) {
                if (afterPoint)
                    ++p.minDecimals;
                else
                    ++p.minInteger;
            }
        }
        // Every slot after the point counts towards the most decimals shown.
        for (qsizetype i = pattern.indexOf(QLatin1Char('.'), first); i >= 0 && i <= last; ++i)
            if (isDigitSlot(pattern[i]))
                ++p.maxDecimals;
    }
    p.percent = pattern.contains(QLatin1Char('%'));
    return p;
}

// |value| rounded half away from zero to the given decimals, as digit texts.
// Works on the value's 15 significant decimal digits, as the runtime does,
// so 2.675 rounds to 2.68.
void roundedDigits(double value, int decimals, QString& integerPart, QString& fraction)
{
    const QString e = QString::number(std::fabs(value), 'e', 14);   // d.ddddddddddddddE±x
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(1, 1);                                            // 15 digits
    const int exponent = e.mid(ePos + 1).toInt();
    // digits * 10^(exponent - 14); the point sits after (exponent + 1) digits.
    int pointPos = exponent + 1;
    // A value below 0.1 needs zeros between the point and its first digit: 0.05 has exponent -2,
    // so pointPos is -1 and one zero goes in front.
    if (pointPos < 0) {
        digits.prepend(QString(-pointPos, QLatin1Char('0')));
        pointPos = 0;
    }
    // Large values run out of their 15 digits before the point and are filled up with zeros.
    if (digits.size() < pointPos + decimals)
        digits.append(QString(pointPos + decimals - digits.size(), QLatin1Char('0')));
    const qsizetype keep = pointPos + decimals;
    // The size test comes first because keep may lie just past the last digit.
    bool roundUp = keep < digits.size() && digits[keep] >= QLatin1Char('5');
    digits.truncate(keep);
    for (qsizetype i = digits.size() - 1; roundUp && i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            roundUp = false;
        }
    }
    // The carry ran off the front: 9.96 to one decimal keeps "99", which turns into "00" and then
    // "100", and moving the point gives 10.0. With no digits kept, 0.5 becomes 1 the same way.
    if (roundUp) {
        digits.prepend(QLatin1Char('1'));
        ++pointPos;
    }
    integerPart = digits.left(pointPos);
    fraction = digits.mid(pointPos);
    // Zero is left with no integer digits at all; formatPicture puts back as many as the picture
    // requires.
    while (integerPart.size() > 0 && integerPart[0] == QLatin1Char('0'))
        integerPart.remove(0, 1);
}

QString formatPicture(double value, const QString& pattern)
{
    const Picture p = parsePicture(pattern);
    // Scaling comes before rounding, so 0.256 with "0.0%" gives 25.6%. The sign itself is shown as
    // part of the prefix or suffix.
    if (p.percent)
        value *= 100;
    QString integerPart, fraction;
    roundedDigits(value, p.maxDecimals, integerPart, fraction);
    // Drops zeros that only # slots asked for: 1.5 with "0.0##" rounds to "500" and is cut back to
    // "5".
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integerPart.size() < p.minInteger)
        integerPart.prepend(QString(p.minInteger - integerPart.size(), QLatin1Char('0')));
    QString number = integerPart;
    // With no decimals left the point goes too, so 3 with "0.##" gives "3".
    if (p.point && !fraction.isEmpty())
        number += QLocale::system().decimalPoint() + fraction;
    // Tested on the rounded digits, so -0.001 with "0.00" shows 0.00 without a minus sign.
    const bool zero = !number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (value < 0 && !zero)
        number.prepend(QLatin1Char('-'));
    return p.prefix + number + p.suffix;
}

} // namespace

QString Format(double value, const QString& pattern)
{
    return Format(Variant(value), pattern);
}

QString Format(const Variant& value, const QString& pattern)
{
    // Null has to be settled before the date formats, where CDate would raise error 94 for it.
    if (value.isNull())
        return QString();
    if (pattern.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return ShortDateText(CDate(value).toDate());
    if (pattern.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return LongDateText(CDate(value).toDate());
    // Stands after the date names, so that a date text can still be reformatted; with other
    // patterns, text that is no number comes back unchanged.
    if (value.isText() && !IsNumeric(value))
        return value.toString();
    if (pattern.isEmpty() || pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) {
        if (value.isText())
            return Variant(value.toDouble()).toString();
        return value.toString();
    }
    return formatPicture(value.toDouble(), pattern);
}
