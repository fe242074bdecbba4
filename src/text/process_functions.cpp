// C_RUN, DIRCH, GETPID, APPNAME, NORMAPPNAME and F_READ.
#include <unistd.h>

#include <algorithm>

#include <glib.h>

#include "runtime/core/registry.h"
#include "text/path_names.h"
#include "text/text_functions.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

using xb::Args;
using xb::Item;

// C_RUN(command line): starts the program without waiting. The command line
// is split into an argument vector as a shell would split it, but no shell
// runs it, so its text cannot start other commands. The program shares the
// terminal but none of the open files (table locks stay with this process).
Item fnCRun(Args& a) {
  const std::string line(a.strAt(0));
  gchar** argv = nullptr;
  GError* err = nullptr;
  if (!g_shell_parse_argv(line.c_str(), nullptr, &argv, &err)) {
    text_log("WARNING: C_RUN cannot read the command line " + line + ": " + err->message);
    g_error_free(err);
    return xb::lgc(false);
  }
  GPid pid = 0;
  const bool ok = g_spawn_async(nullptr, argv, nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN),
                                nullptr, nullptr, &pid, &err);
  g_strfreev(argv);
  if (!ok) {
    text_log("WARNING: C_RUN cannot start " + line + ": " + err->message);
    g_error_free(err);
    return xb::lgc(false);
  }
  return xb::num(static_cast<int64_t>(pid));
}

Item fnDirch(Args& a) {
  const std::string dir(a.strAt(0));
  return xb::lgc(!dir.empty() && ::chdir(dir.c_str()) == 0);
}

Item fnGetpid(Args&) { return xb::num(static_cast<int64_t>(::getpid())); }

Item fnAppname(Args& a) { return xb::str(app_name(a.logAt(0))); }

Item fnNormappname(Args& a) {
  std::string name = app_name(a.logAt(0));
  std::replace(name.begin(), name.end(), '\\', '/');
  return xb::str(std::move(name));
}

// F_READ(handle, n): up to n bytes of a file opened with FOPEN, read through
// the run-time library's FREAD so that its handles and error codes apply.
// The bytes are read in pieces, so a huge n costs only what the file holds.
Item fnFRead(Args& a) {
  constexpr int64_t kPiece = 64 * 1024;
  const int64_t n = a.intAt(1);
  if (n <= 0) return xb::str("");
  const xb::Function* fread = xb::Registry::global().find("FREAD");
  if (!fread) {
    const Item args[] = {a[0], xb::str(""), a[1]};
    xb::callByName("FREAD", args);  // raises the undefined-function error
    return xb::str("");
  }
  std::string out;
  while (static_cast<int64_t>(out.size()) < n) {
    const int64_t want = std::min(kPiece, n - static_cast<int64_t>(out.size()));
    Item buffer = xb::str(std::string(static_cast<size_t>(want), '\0'));
    const Item args[] = {a[0], buffer, xb::num(want)};
    Item* const refs[] = {nullptr, &buffer, nullptr};
    const int64_t got = xb::callFunction(*fread, args, refs).asInt();
    if (got <= 0) break;
    out.append(buffer.asString(), 0, static_cast<size_t>(std::min(got, want)));
    if (got < want) break;
  }
  return xb::str(std::move(out));
}

}  // namespace

void register_process_functions() {
  static const xb::FuncDef defs[] = {
      {"C_RUN", fnCRun, xb::kSideEffect},
      {"DIRCH", fnDirch, xb::kSideEffect},
      {"GETPID", fnGetpid},
      {"APPNAME", fnAppname},
      {"NORMAPPNAME", fnNormappname},
      {"F_READ", fnFRead},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
