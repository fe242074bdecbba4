/*
 * Converts between Julian day numbers and calendar dates, and between dates and the DTOS and
 * picture-driven DTOC/CTOD text forms, and reads today's date and the seconds of the day from the
 * local clock. julianFromYmd and ymdFromJulian are inverses over years 1-9999, and both answer
 * zero outside them. The text writers check year 0 from ymdFromJulian to emit blanks. The
 * one-argument dtoc and ctod read the picture and epoch from sets() on each call.
 */
#include "runtime/rtl/dates.h"

#include <sys/time.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "runtime/core/sets.h"

namespace xb {

namespace {

// ymdFromJulian and dayOfWeek treat any day outside these bounds, including the empty date 0, as
// empty.
constexpr long kFirstDay = 1721426;  // 0001-01-01
constexpr long kLastDay = 5373484;   // 9999-12-31

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Writes exactly count digits, padding with zeros and dropping higher digits, so 2024 with count 2
// gives "24"; value must not be negative.
void putDigits(std::string& out, int value, int count) {
  std::string d(static_cast<size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i) {
    d[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out += d;
}

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long julianFromYmd(int year, int month, int day) {
  // The month checks come before daysInMonth in this chain, which keeps its table index within
  // 0-11.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
  long y = year, m = month, d = day;
  long a = (m - 14) / 12;  // -1 for January and February, else 0
  // January and February count as months 13 and 14 of the year before. For 2000-01-01 (a = -1) the
  // terms are 2483334 + 336 - 51 + 1 - 32075 = 2451545.
  return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
}

Ymd ymdFromJulian(long julian) {
  if (julian < kFirstDay || julian > kLastDay) return {};
  // Integer inverse of julianFromYmd; every quotient here is of non-negative values, so truncation
  // matches floor.
  long l = julian + 68569;
  long n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  long j = 80 * l / 2447;
  Ymd r;
  r.day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  r.month = static_cast<int>(j + 2 - 12 * l);
  r.year = static_cast<int>(100 * (n - 49) + i + l);
  return r;
}

int dayOfWeek(long julian) {
  if (julian < kFirstDay || julian > kLastDay) return 0;
  // (julian + 1) % 7 is 0 on Sundays; 2451545 (2000-01-01) gives 2451546 % 7 = 6, plus 1 is 7,
  // Saturday.
  return static_cast<int>((julian + 1) % 7) + 1;
}

std::string dtos(long julian) {
  Ymd d = ymdFromJulian(julian);
  if (d.year == 0) return std::string(8, ' ');
  std::string s;
  putDigits(s, d.year, 4);
  putDigits(s, d.month, 2);
  putDigits(s, d.day, 2);
  return s;
}

long julianFromDtos(std::string_view s) {
  // Only the first eight characters are read, so trailing text is ignored; a digit string naming
  // no real day, such as "20240230", still gives 0.
  if (s.size() < 8) return 0;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    char c = s[static_cast<size_t>(i)];
    if (c < '0' || c > '9') return 0;
    v[i] = c - '0';
  }
  return julianFromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

std::string dtoc(long julian, std::string_view picture) {
  Ymd d = ymdFromJulian(julian);
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    char c = lowerAscii(picture[i]);
    if (c != 'd' && c != 'm' && c != 'y') {
      out += picture[i++];
      continue;
    }
    size_t run = 0;
    while (i < picture.size() && lowerAscii(picture[i]) == c) ++i, ++run;
    // As many digits as letters (the last ones): "d/m/y" writes 5/3/4 for
    // 2024-03-15.
    int digits = static_cast<int>(std::min<size_t>(run, c == 'y' ? 4 : 2));
    // Separators are still copied, so an empty date keeps the picture's shape.
    if (d.year == 0) {
      out.append(static_cast<size_t>(digits), ' ');
    } else {
      // A run of three y writes the two-digit year in three places: 2024 gives "024".
      int value = c == 'd' ? d.day : c == 'm' ? d.month : (digits == 4 ? d.year : d.year % 100);
      putDigits(out, value, digits);
    }
  }
  return out;
}

long ctod(std::string_view text, std::string_view picture, int epoch) {
  // The order of day, month and year in the picture.
  std::array<char, 3> order{};
  int parts = 0;
  // Only the first letter of each run counts, and a letter already seen is skipped, so
  // "dd/mm/yy/dd" still orders d, m, y.
  for (size_t i = 0; i < picture.size() && parts < 3; ++i) {
    char c = lowerAscii(picture[i]);
    if ((c == 'd' || c == 'm' || c == 'y') && (i == 0 || lowerAscii(picture[i - 1]) != c)) {
      bool seen = false;
      for (int k = 0; k < parts; ++k) seen = seen || order[static_cast<size_t>(k)] == c;
      if (!seen) order[static_cast<size_t>(parts++)] = c;
    }
  }
  // A picture lacking d, m or y makes every text the empty date.
  if (parts < 3) return 0;
  int day = 0, month = 0, year = 0, yearDigits = 0;
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    // A part the text leaves out counts as 0 (so "03/15" is in the year
    // of the epoch's century).
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    long value = 0;
    int count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count)
      if (value < 100000) value = value * 10 + (text[i] - '0');
    switch (order[static_cast<size_t>(k)]) {
      case 'd': day = static_cast<int>(value); break;
      case 'm': month = static_cast<int>(value); break;
      default:
        year = static_cast<int>(value);
        yearDigits = count;
        break;
    }
  }
  // With epoch 1950, "49" becomes 1949, which is before the epoch, so 2049; "99" becomes 1999.
  if (yearDigits <= 2) {
    int century = epoch / 100 * 100;
    year += century;
    if (year < epoch) year += 100;
  }
  return julianFromYmd(year, month, day);
}

std::string dtoc(long julian) { return dtoc(julian, sets().dateFormat); }
long ctod(std::string_view text) { return ctod(text, sets().dateFormat, sets().epoch); }

std::string_view dayName(int dow) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  return dow >= 1 && dow <= 7 ? kNames[dow - 1] : std::string_view();
}

std::string_view monthName(int month) {
  static constexpr std::string_view kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

long today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

double secondsOfDay() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::time_t now = tv.tv_sec;
  std::tm tm{};
  localtime_r(&now, &tm);
  // Microseconds are truncated to hundredths: 123456 gives 12, so 0.12 is added.
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(tv.tv_usec / 10000) / 100.0;
}

}  // namespace xb
