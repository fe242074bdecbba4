/*
 * Makes progress code blocks from script text. progress_block compiles the text with the macro
 * compiler, unless it names UNSAFESTRING, PERCENTINIT or PERCENTSTRING and that function is not
 * registered. In that case it answers a native block that drives the host's progress bar instead,
 * and all such blocks share one position counter.
 */
#include "dbwin/progress_blocks.h"

#include <cstring>

#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "shell/native_block.h"

namespace lexmere::dbwin {

const char kAppendFromProgress[] = "{|n| n := RecNo(), If( n % 1000 == 0, (1)->( unsafeString(Str(n)) ), ) }";
const char kAppendDelimitedProgress[] = "{|n| unsafeString(Str(n)) }";
const char kMarkProgress[] = "{|| If( RecNo() % 1000 == 0, unsafeString(Str(RecNo())), .T. ) }";
const char kPercentStart[] = "{|n| percentInit(n) }";
const char kPercentStep[] = "{|| percentString(.F.) }";
const char kPercentStartSort[] = "{|n| percentinit(n) }";
const char kLocateBlock[] = "{|| %s }";
const char kPercentStepSort[] = "{|| percentstring(.F.) }";

namespace {

bool mentions(const char* text, const char* name) {
  // The text is upper-cased, so lowercase calls such as "percentinit" in kPercentStartSort still
  // match; the name must be given in upper case.
  std::string upper = xb::upperAscii(text);
  return upper.find(name) != std::string::npos;
}

// Progress through the host while the script-level progress functions are
// missing: a start sets the total, every other call is one step.
long& fallbackPosition() {
  // One position is shared by all fallback blocks, and a start block resets it.
  static long position = 0;
  return position;
}

xb::Item hostFallback(const char* text) {
  if (mentions(text, "PERCENTINIT")) {
    return shell::make_native_block(
        [](std::span<const xb::Item> args) -> xb::Item {
          fallbackPosition() = 0;
          // The total is the first argument, or 0 when there is none.
          xb::host().progressStart("", args.empty() ? 0 : static_cast<long>(args[0].asInt()));
          return {};
        },
        text);
  }
  return shell::make_native_block(
      [](std::span<const xb::Item>) -> xb::Item {
        // Each call advances one step, lets pending host events run, and returns .T.
        xb::host().progressStep(++fallbackPosition());
        xb::host().dispatchPending();
        return xb::lgc(true);
      },
      text);
}

}  // namespace

xb::Item progress_block(const char* text) {
  for (const char* name : {"UNSAFESTRING", "PERCENTINIT", "PERCENTSTRING"}) {
    // A single missing function is enough to use the fallback for the whole block.
    if (mentions(text, name) && !xb::Registry::global().find(name)) return hostFallback(text);
  }
  return xb::macro::eval(text);
}

std::string locate_block_text(const std::string& condition) {
  std::string text = kLocateBlock;
  // Only the first "%s" is replaced: the condition "AGE > 30" gives "{|| AGE > 30 }".
  text.replace(text.find("%s"), 2, condition);
  return text;
}

}  // namespace lexmere::dbwin
