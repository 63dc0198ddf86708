#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

class Variant;

// Dates as the program shows and reads them, in the system's formats.

// Day values count days since 30 December 1899 (day 0).
double DayValue(const QDate& day);
QDate DateOfDayValue(double dayValue);

// The system's short-date text ("M/d/yy", "dd.MM.yy", "d MMM yyyy"...).
QString ShortDateText(const QDate& day);
// The system's long-date text.
QString LongDateText(const QDate& day);
// Hours and minutes of the 24-hour clock, two digits each, joined by the
// system's time separator.
QString HoursMinutesText(const QTime& time);
QChar TimeSeparator();

// Reads a date typed or shown in the system's short-date form (also with
// month names as the short form shows them, or as yyyy-MM-dd). A two-digit
// year means 1930 to 2029; without a year the current one. nullopt when the
// text is no date.
std::optional<QDate> ParseDateText(const QString& text);
// The same for a given locale's short-date form.
std::optional<QDate> ParseDateText(const QString& text, const QLocale& locale);

// Date, Now, Timer.
QDate Today();
Variant Now();
float Timer();   // seconds since midnight

// CDate: a date variant from a date, a day value or a date text; 13 when the
// text is no date, 94 for Null.
Variant CDate(const Variant& value);
bool IsDate(const Variant& value);
