#pragma once

#include <string>
#include <string_view>

/// A new date is the default that stored dates are read over: 1 January 2015.
struct Date {
    int day = 1;
    int month = 1; ///< 1 to 12
    int year = 2015;

    bool operator==(const Date&) const = default;
};

struct LocalTime {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalTime localTimeNow();

/// "Jan" to "Dec"; empty for any other number.
std::wstring monthAbbreviation(int month);

/// "05-Mar-2019": the form in which dates are stored and shown.
std::wstring dateToText(const Date& date);
std::wstring todayDateText();

/// True when the text ends in a four-character year. After a failure the date keeps the fields read so far.
bool parseDateText(std::wstring_view text, Date& date);

/// The date of a stored date text. What cannot be read of it is taken from 1 January 2015; an empty text lies before
/// every date.
Date storedDate(std::wstring_view text);

/// "09:05 Hrs, 05-Mar-2019": stored beside every change of a record.
std::wstring timeStampText(const LocalTime& time);
std::wstring currentTimeStampText();

/// "20240307 09:05:03": the stamp of the server's activity log.
std::wstring logTimeStampText(const LocalTime& time = localTimeNow());

int julianDayNumber(const Date& date);
Date addDays(const Date& date, int days);
int daysBetween(const Date& from, const Date& to);
bool isDateNotAfter(const Date& a, const Date& b);
