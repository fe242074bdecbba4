// Dates of the dialect: a date is a Julian day number (the astronomers'
// count, 2000-01-01 is 2451545); 0 is the empty date.
//
// Text forms:
//   DTOS    "YYYYMMDD", eight blanks for the empty date (the DBF D field form)
//   DTOC    the SET DATEFORMAT picture ("mm/dd/yy", "dd.mm.yyyy", ...): runs
//           of d, m and y (any case) stand for day, month and year, a run of
//           four or more y for the full year, a shorter run for its last two
//           digits; everything else is copied. The empty date shows the
//           picture with blanks for the digits ("  /  /  ").
//   CTOD    reads the digit groups of the text in the picture's d/m/y order;
//           a year of one or two digits is placed in the hundred years that
//           start at SET EPOCH.
#pragma once

#include <string>
#include <string_view>

namespace xb {

struct Ymd {
  int year = 0;   // 0 for the empty date
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// The Julian day of a calendar date (proleptic Gregorian); 0 when the date
// does not exist (month 13, 30 February, year outside 1-9999).
long julianFromYmd(int year, int month, int day);
// The calendar date of a Julian day; all zero for 0 (or any day outside
// years 1-9999).
Ymd ymdFromJulian(long julian);
bool isLeapYear(int year);
// 1 (Sunday) to 7 (Saturday); 0 for the empty date.
int dayOfWeek(long julian);

std::string dtos(long julian);
// 0 for text that is not a valid date (or blank).
long julianFromDtos(std::string_view s);  // STOD (named apart from std::stod)

// DTOC and CTOD with an explicit picture and epoch ...
std::string dtoc(long julian, std::string_view picture);
long ctod(std::string_view text, std::string_view picture, int epoch);
// ... and with SET DATEFORMAT and SET EPOCH.
std::string dtoc(long julian);
long ctod(std::string_view text);

// "Sunday" ... "Saturday", "January" ... "December"; "" when out of range.
std::string_view dayName(int dow);
std::string_view monthName(int month);

// Today's date and the seconds since midnight (with hundredths), local time.
long today();
double secondsOfDay();

}  // namespace xb
