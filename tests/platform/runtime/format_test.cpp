/*
 * Checks Format() against number patterns, named formats and values that are not numbers. Expected
 * texts are built from the system's decimal point and from the date functions, so that the tests
 * hold under any locale.
 */
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/variant.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(Format, NumberPictures)
{
    const QString dp = QLocale::system().decimalPoint();
    // Rounding goes by the decimal digits, halves away from zero: 2.675 gives 2.68 although the
    // stored double lies slightly below it. Percent patterns multiply first, so 0.456 becomes 45.6
    // and then 46%. A value that rounds to zero loses its minus sign.
    const struct {
        double value;
        const char* pattern;
        QString expected;
    } cases[] = {
        {12, "00000", "00012"},
        {123456, "00000", "123456"},
        {-12, "00000", "-00012"},
        {0.5, "###.0", dp + "5"},
        {12.34, "###.0", "12" + dp + "3"},
        {1234.56, "###.0", "1234" + dp + "6"},
        {0, "###.0", dp + "0"},
        {2.5, "###0", "3"},            // halves away from zero
        {-2.5, "###0", "-3"},
        {0.4, "###0", "0"},
        {999.95, "###0.0", "1000" + dp + "0"},
        {2.675, "###0.00", "2" + dp + "68"},
        {0.456, "##0%", "46%"},
        {1, "##0%", "100%"},
        {0.004, "##0%", "0%"},
        {7, "#0", "7"},
        {0, "#0", "0"},
        {59.5, "0", "60"},
        {0.49, "0", "0"},
        {-0.2, "0", "0"},
        {1.25, "0.#", "1" + dp + "3"},
        {1, "0.#", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(Format, GeneralNumbersDatesTextAndNull)
{
    EXPECT_EQ(Format(Variant(1023.0)), "1023");
    EXPECT_EQ(Format(Variant(0.25), "General Number"), "0.25");
    // A text that reads as a number is formatted as one; other text comes back unchanged.
    EXPECT_EQ(Format("42", "00000"), "00042");
    EXPECT_EQ(Format("abc", "00000"), "abc");
    EXPECT_EQ(Format(Variant::Null(), "00000"), "");

    const QDate day(2024, 2, 29);
    EXPECT_EQ(Format(Variant::fromDate(day), "Short Date"), ShortDateText(day));
    EXPECT_EQ(Format(Variant::fromDate(day), "Long Date"), LongDateText(day));
    EXPECT_EQ(Format(Variant(ShortDateText(day)), "Short Date"), ShortDateText(day));
}
