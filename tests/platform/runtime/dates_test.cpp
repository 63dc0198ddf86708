/*
 * Checks that dates survive the trip to text and back, and how incomplete or wrong texts are read.
 * ParseDateText() reports failure as an empty optional, whereas CDate() raises an RtError for the
 * same text. The last test ties dates to their day numbers and checks the clock texts.
 */
#include "platform/runtime/dates.h"
#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

TEST(Dates, ShortDateTextReadsBackToTheSameDay)
{
    // The first and fourth days are the two ends of the range that two-digit years cover: 30 reads
    // as 1930 and 29 as 2029. A day outside it could not come back from a short format with
    // two-digit years.
    const QDate days[] = {QDate(1930, 1, 1), QDate(1999, 12, 31), QDate(2000, 2, 29),
                          QDate(2029, 12, 31), QDate(2024, 7, 4), QDate(2013, 11, 5)};
    // Locales with day-first, month-first, year-first, two-digit years and month names.
    for (const char* name : {"C", "en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "nl_NL"}) {
        const QLocale locale(name);
        for (const QDate& d : days) {
            const QString text = locale.toString(d, QLocale::ShortFormat);
            EXPECT_EQ(ParseDateText(text, locale), d) << name << " " << text.toStdString();
        }
    }
    for (const QDate& d : days)
        EXPECT_EQ(CDate(Variant(ShortDateText(d))).toDate(), d);
}

TEST(Dates, TwoDigitYearsAndBadTexts)
{
    const QLocale us("en_US");
    EXPECT_EQ(ParseDateText("1/2/29", us), QDate(2029, 1, 2));
    EXPECT_EQ(ParseDateText("1/2/30", us), QDate(1930, 1, 2));
    EXPECT_EQ(ParseDateText("1/2/00", us), QDate(2000, 1, 2));
    EXPECT_EQ(ParseDateText("2/29/1900", us), std::nullopt);    // no such day
    EXPECT_EQ(ParseDateText("2024-03-09", QLocale("de_DE")), QDate(2024, 3, 9));
    EXPECT_EQ(ParseDateText("13/1/24", us), std::nullopt);
    EXPECT_EQ(ParseDateText("", us), std::nullopt);
    EXPECT_EQ(ParseDateText("soon", us), std::nullopt);
    EXPECT_EQ(ParseDateText("1/2", us), QDate(QDate::currentDate().year(), 1, 2));
    EXPECT_EQ(ParseDateText("Tuesday, March 5, 2024", us), QDate(2024, 3, 5));

    EXPECT_THROW(CDate(Variant("soon")), RtError);
    try {
        // Null has its own error number, so the type of the exception alone would not be enough;
        // ADD_FAILURE() is reached only if nothing was raised.
        CDate(Variant::Null());
        ADD_FAILURE();
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), 94);
    }
}

TEST(Dates, DayValuesAndClockTexts)
{
    // Day 0 is 30 December 1899, which makes 1 January 1900 day 2. In 45000.75 the fraction is the
    // time of day and must not push the date on to the next day.
    EXPECT_EQ(DayValue(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DayValue(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DateOfDayValue(45000.75), QDate(2023, 3, 15));
    EXPECT_EQ(Variant::fromDate(QDate(2023, 3, 15)).toString(), ShortDateText(QDate(2023, 3, 15)));

    const QString sep = TimeSeparator();
    EXPECT_EQ(HoursMinutesText(QTime(7, 5)), "07" + sep + "05");
    // Seconds are cut off, not rounded, otherwise 23:59:59 would run over into the next day.
    EXPECT_EQ(HoursMinutesText(QTime(23, 59, 59)), "23" + sep + "59");
    EXPECT_GE(Timer(), 0.0f);
    EXPECT_LT(Timer(), 86400.0f);
}
