// The date and time functions of the dialect.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/rtl/arg_error.h"
#include "runtime/rtl/basic_functions.h"
#include "runtime/rtl/dates.h"

namespace xb {

namespace {

Item fnDate(Args&) { return Item::date(today()); }

// TIME(): "hh:mm:ss".
Item fnTime(Args&) {
  long s = static_cast<long>(secondsOfDay());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600 % 24, s / 60 % 60, s % 60);
  return str(buf);
}

// SECONDS(): seconds since midnight, to the hundredth.
Item fnSeconds(Args&) { return Item::number(secondsOfDay(), 2); }

Item fnDtos(Args& a) {
  if (!a[0].isDate()) return argError(a, 1120);
  return str(dtos(a[0].asDate()));
}

// STOD of anything but a valid "YYYYMMDD" is the empty date.
Item fnStod(Args& a) { return Item::date(julianFromDtos(a.strAt(0))); }

Item fnDtoc(Args& a) {
  if (!a[0].isDate()) return argError(a, 1118);
  return str(dtoc(a[0].asDate()));
}

Item fnCtod(Args& a) {
  if (!a.isString(0)) return argError(a, 1119);
  return Item::date(ctod(a.strAt(0)));
}

// DAY, MONTH and YEAR answer 0 for the empty date; their widths are the
// dialect's (3, 3 and 5), so STR(YEAR(d)) is " 2024".
Item fnDay(Args& a) {
  if (!a[0].isDate()) return argError(a, 1114);
  return Item::integer(ymdFromJulian(a[0].asDate()).day, 3);
}

Item fnMonth(Args& a) {
  if (!a[0].isDate()) return argError(a, 1113);
  return Item::integer(ymdFromJulian(a[0].asDate()).month, 3);
}

Item fnYear(Args& a) {
  if (!a[0].isDate()) return argError(a, 1112);
  return Item::integer(ymdFromJulian(a[0].asDate()).year, 5);
}

// DOW: 1 for Sunday to 7 for Saturday, 0 for the empty date.
Item fnDow(Args& a) {
  if (!a[0].isDate()) return argError(a, 1115);
  return Item::integer(dayOfWeek(a[0].asDate()), 3);
}

Item fnCdow(Args& a) {
  if (!a[0].isDate()) return argError(a, 1117);
  return str(std::string(dayName(dayOfWeek(a[0].asDate()))));
}

Item fnCmonth(Args& a) {
  if (!a[0].isDate()) return argError(a, 1116);
  return str(std::string(monthName(ymdFromJulian(a[0].asDate()).month)));
}

// HB_IDLESLEEP(seconds): waits; fractions of a second count. A wait is
// capped at a day so that the clock arithmetic cannot overflow.
Item fnHbIdleSleep(Args& a) {
  double s = std::min(a.numAt(0), 86400.0);
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
  return Item();
}

}  // namespace

void registerDateFunctions() {
  static const FuncDef kFunctions[] = {
      {"DATE", fnDate},   {"TIME", fnTime},     {"SECONDS", fnSeconds}, {"DTOS", fnDtos},
      {"STOD", fnStod},   {"DTOC", fnDtoc},     {"CTOD", fnCtod},       {"DAY", fnDay},
      {"MONTH", fnMonth}, {"YEAR", fnYear},     {"DOW", fnDow},         {"CDOW", fnCdow},
      {"CMONTH", fnCmonth}, {"HB_IDLESLEEP", fnHbIdleSleep},
  };
  Registry::global().add(kFunctions);
}

}  // namespace xb
