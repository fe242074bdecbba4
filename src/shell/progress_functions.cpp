// Progress of long script operations: the percentage and record shown in
// the status bar, with the Break key to stop.
#include "shell/progress_functions.h"

#include <cmath>
#include <cstdio>

#include "runtime/core/registry.h"
#include "runtime/rtl/format.h"
#include "shell/dialog_functions.h"
#include "shell/registered_call.h"
#include "shell/script_call.h"

namespace lexmere::shell {

namespace {

using xb::Args;
using xb::Item;

struct Progress {
  long count = 0;
  double lastShown = 0;  // fraction, two decimals
  long total = 0;
};
Progress& progress() {
  static Progress p;
  return p;
}

Item fnPercentInit(Args& a) {
  progress() = Progress{0, 0, long(a.intAt(0))};
  return Item();
}

// PERCENTSTRING(lSafe, lQuiet): shows the next whole percentage once.
Item fnPercentString(Args& a) {
  Progress& p = progress();
  bool answer = true;
  // With no total the percentage is never shown (the division answers 0).
  double fraction = p.total != 0 ? xb::roundHalfAway(double(p.count) / double(p.total), 2) : 0;
  if (fraction > p.lastShown) {
    p.lastShown = fraction;
    char text[32];
    // Rounded, never truncated: 0.29 * 100 is 28.999...
    std::snprintf(text, sizeof text, "%10lld%%", static_cast<long long>(std::llround(fraction * 100)));
    answer = a.logAt(0) ? safe_string(text, a.logAt(1)) : unsafe_string(text, a.logAt(1));
  }
  ++p.count;
  return xb::lgc(answer);
}

Item fnUnsafeString(Args& a) { return xb::lgc(unsafe_string(std::string(a.strAt(0)), a.logAt(1))); }

// STATUSSHOW(): the current record in the status bar; .T.
Item fnStatusShow(Args&) {
  call_registered("C_STATUS", {rtl_call("RECNO")});
  return xb::lgc(true);
}

}  // namespace

bool safe_string(const std::string& text, bool quiet) {
  if (break_requested()) return false;
  if (!quiet) status_text(text);
  return true;
}

bool unsafe_string(const std::string& text, bool quiet) {
  if (break_requested()) return false;
  if (quiet) return true;
  status_text(text);
  // Other frames' commands may run now and move the record of this area.
  int64_t area = rtl_call("SELECT").asInt();
  int64_t record = rtl_call("RECNO").asInt();
  xb::host().dispatchPending();
  if (record > 0 && rtl_call("SELECT").asInt() == area && rtl_call("RECNO").asInt() != record)
    rtl_call("DBGOTO", {xb::num(record)});
  return true;
}

void register_progress_functions() {
  static const xb::FuncDef defs[] = {
      {"PERCENTINIT", fnPercentInit},
      {"PERCENTSTRING", fnPercentString, xb::kSideEffect},
      {"UNSAFESTRING", fnUnsafeString, xb::kSideEffect},
      {"STATUSSHOW", fnStatusShow, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
