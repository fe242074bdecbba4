/*
 * Runs the start-up steps in the order start_up fixes and keeps the state they share: the parsed
 * command line and two hooks live in function-local statics, start_up resets the command line, and
 * later steps read what earlier ones left in the configuration slots. parse_arg depends on
 * argument order, since "/C" and "/E" change how the arguments after them are taken, and the
 * history's configuration read afterwards replaces the one "/C" named. Each step is also
 * registered as a script-level function, together with small version, path, view-mode and debug
 * functions.
 */
#include "shell/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/driver.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/error_handler.h"
#include "shell/item_text.h"
#include "shell/native_block.h"
#include "shell/paths.h"
#include "shell/program_state.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

const char kBanner[] = "Lexmere for Windows v. 2.7.0-8001d0a (nightly build), built on Fri Feb 28 01:15:08 MSK 2020";

namespace {

// An empty hook is skipped where it would be called, so start-up goes on without the parts that
// set them.
struct StartupHooks {
  std::function<void()> keyboardTable;
  std::function<void()> flushFrames;
};

struct CommandLine {
  bool edit = false;   // "/E" was given
  std::string config;  // the argument after "/C"
  std::vector<StartFile> files;
};

CommandLine& commandLine() {
  static CommandLine c;
  return c;
}

StartupHooks& hooks() {
  static StartupHooks h;
  return h;
}

// Calls a function of another subsystem that may fail without stopping the
// start-up: its error goes through the handler like any other.
void callOptional(std::string_view name, std::initializer_list<xb::Item> args = {}) {
  try {
    call_registered(name, args);
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
}

// The DBF header test, used only while the database layer's TRUEDBF is not
// registered: at least 8 bytes, a known first byte and a record count of
// at most 1 000 000 000.
bool headerLooksLikeTable(std::string name) {
  // A name without extension is looked up as .dbf; a file not found or not opened is no table.
  if (!path_has_extension(name)) name += ".dbf";
  std::string found = path_find_existing(name);
  int fd = found.empty() ? -1 : ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char h[8];
  ssize_t n = ::read(fd, h, sizeof h);
  ::close(fd);
  // A file shorter than eight bytes is no table.
  if (n != 8) return false;
  // Only a first byte from this list passes.
  static const unsigned char kFirst[] = {'1', '0', 0x03, 0x83, 0xE5, 0xF5, 0x06, 0x86, 0xE6, 0xF6};
  if (std::memchr(kFirst, h[0], sizeof kFirst) == nullptr) return false;
  // Bytes 4 to 7 hold the record count, lowest byte first: 00 CA 9A 3B is 1 000 000 000, the
  // largest that passes.
  int32_t records = static_cast<int32_t>(static_cast<uint32_t>(h[4]) | static_cast<uint32_t>(h[5]) << 8 |
                                         static_cast<uint32_t>(h[6]) << 16 | static_cast<uint32_t>(h[7]) << 24);
  return records <= 1000000000;
}

bool trueDbf(const std::string& name) {
  // A registered TRUEDBF alone decides; an error in it or an absent answer means no table.
  if (is_registered("TRUEDBF")) {
    try {
      auto r = call_registered("TRUEDBF", {xb::str(name)});
      return r && r->asLogical();
    } catch (const xb::Break&) {
      return false;
    } catch (const xb::ErrorThrow&) {
      return false;
    }
  }
  return headerLooksLikeTable(name);
}

}  // namespace

void set_keyboard_table_hook(std::function<void()> alloc) { hooks().keyboardTable = std::move(alloc); }
void set_flush_frames_hook(std::function<void()> flush) { hooks().flushFrames = std::move(flush); }

void init_publics() {
  // Each variable is declared public and given a fresh value, so INIT_PUBLICS makes CFG a new
  // array of kCfgSlots elements again.
  auto set = [](const char* name, xb::Item v) { xb::memvar::declarePublic(name)->value = std::move(v); };
  set("CFG", xb::Item::array(static_cast<size_t>(kCfgSlots)));
  set("INIT_DIR", xb::str(start_dir()));
  set("_EXTSEQ", xb::str(""));
  set("GR_EXTSEQ", xb::str(""));
  set("NNAMES", xb::Item::array(2));
  set("NTYPES", xb::Item::array(2));
  set("WINFONTS", xb::lgc(true));
  set("TRANSINF", xb::lgc(false));
  set("ENG", xb::lgc(false));
  set("CONTMRPH", xb::lgc(false));
}

void xb_initialize() {
  // LXMRDD becomes the default once the database layer has registered it.
  xb::rdd::setDefaultDriver("LXMRDD");
  // Only a driver already found under the default name gets DBT memos; when none is found, no memo
  // type changes here.
  if (xb::rdd::Driver* d = xb::rdd::findDriver(xb::rdd::defaultDriverName())) d->memoType = xb::rdd::DB_MEMO_DBT;
  xb::sets().codePage = "UTF8";
  init_publics();
}

// Switches match without regard to case. "/C" leaves CFG_CONFIG_ARG empty, which makes the next
// non-switch argument the configuration instead of a file: "/C", "my.cfg", "words" opens words
// with my.cfg.
void parse_arg(const std::string& arg) {
  if (equals_nocase(arg, "/C")) {
    cfg_set(CFG_CONFIG_ARG, xb::str(""));
  } else if (equals_nocase(arg, "/E")) {
    // "/E" affects only files named after it: in "words /E", words still opens in browse mode 2.
    cfg_set(CFG_OPEN_MODE, xb::num(1));
    commandLine().edit = true;
  } else if (equals_nocase(arg, "/G")) {
  } else if (equals_nocase(arg, "/V")) {
    set_view_mode(true);
  } else if (std::optional<std::string> c = cfg_get_string(CFG_CONFIG_ARG); c && c->empty()) {
    cfg_set(CFG_CONFIG_ARG, xb::str(arg));
    commandLine().config = arg;
  } else {
    // The file to open. A heap file stands for its table. (Names keep the
    // case they were given in; an existing file is found without regard to
    // case when opened.)
    std::string name = path_slashes(arg);
    // "Words.VAR" becomes "Words.dbf"; the suffix test ignores case.
    if (ends_with_nocase(name, ".var")) name.replace(name.size() - 4, 4, ".dbf");
    int mode = commandLine().edit ? 1 : 2;
    // A name that fails the table test opens as text, mode 4, gets no .dbf added, and sets
    // CFG_OPEN_MODE to 4.
    if (trueDbf(name)) {
      if (!path_has_extension(name)) name += ".dbf";
    } else {
      mode = 4;
      cfg_set(CFG_OPEN_MODE, xb::num(4));
    }
    // The slot takes the name followed by one NUL character; each file overwrites it.
    cfg_set(CFG_OPEN_FILE, xb::str(name + std::string(1, '\0')));
    commandLine().files.push_back({name, mode});
  }
}

std::optional<WindowRect> read_rects_from_history() {
  HistoryStartInfo info = history_start_info();
  // A configuration named in the history replaces the "/C" one in CFG_CONFIG_ARG, while
  // command_line_configuration still answers the "/C" one.
  if (!info.config.empty()) cfg_set(CFG_CONFIG_ARG, xb::str(info.config));
  return info.rect;
}

void c_initialize() {
  history_read();
  if (hooks().keyboardTable) hooks().keyboardTable();
  lxm_read_configuration(true);
}

const std::vector<StartFile>& start_files() { return commandLine().files; }

const std::string& command_line_configuration() { return commandLine().config; }

StartupResult start_up(const std::vector<std::string>& args) {
  commandLine() = CommandLine();
  errorsys();
  callOptional("LXDB_INIT$");
  callOptional("STRINGS_INIT$");
  xb_initialize();
  for (const std::string& a : args) parse_arg(a);
  StartupResult r;
  r.rect = read_rects_from_history();
  c_initialize();
  r.files = start_files();
  return r;
}

// ---- script-level functions ----

namespace {

// Answers the view mode in force before the call; only a logical argument changes it.
xb::Item fnViewMode(xb::Args& a) {
  bool was = view_mode();
  if (a.isLogical(0)) set_view_mode(a.logAt(0));
  return xb::lgc(was);
}

xb::Item fnLxmPath(xb::Args&) { return xb::str(program_dir()); }
xb::Item fnHistFileName(xb::Args&) { return xb::str(hist_file_name()); }

// True when OS answers with text containing " NT" or "95"; any other answer, or none, gives false.
xb::Item fnIsOldWin(xb::Args&) {
  auto os = call_registered("OS");
  std::string text = os && os->isString() ? os->asString() : std::string();
  return xb::lgc(text.find(" NT") != std::string::npos || text.find("95") != std::string::npos);
}

xb::Item fnVersion(xb::Args&) { return xb::str(kBanner); }
xb::Item fnExeName(xb::Args&) { return xb::str(program_file()); }
xb::Item fnHasGui(xb::Args&) { return xb::lgc(xb::host().hasGui()); }
xb::Item fnGtSys(xb::Args&) { return {}; }
xb::Item fnNoop(xb::Args&) { return xb::num(0); }

xb::Item fnDebug(xb::Args& a) {
  // The frame at depth 1 gives the prefix "name[line]: "; without that frame it is "[0]: ".
  const xb::CallFrame* caller = xb::callStack().at(1);
  std::string text = (caller ? caller->name() : std::string()) + "[" + std::to_string(caller ? caller->line : 0) + "]: ";
  // A logical is written as a script writes it (.T.), not as TOSTRING's "Y".
  for (const xb::Item& v : a.all())
    text += (v.isLogical() ? std::string(v.asLogical() ? ".T." : ".F.") : item_text(v)) + "\r\n";
  // Each argument goes on its own CRLF-ended line, appended in binary mode to a file named debug
  // in the current directory.
  std::ofstream("debug", std::ios::binary | std::ios::app) << text;
  return {};
}

xb::Item fnFlushAll(xb::Args&) {
  // Frames are flushed, when the hook is set, before the history is written.
  if (hooks().flushFrames) hooks().flushFrames();
  history_write();
  return {};
}

xb::Item fnXbInitialize(xb::Args&) {
  xb_initialize();
  return {};
}

xb::Item fnInitPublics(xb::Args&) {
  init_publics();
  return {};
}

xb::Item fnParseArg(xb::Args& a) {
  if (a.isString(0)) parse_arg(std::string(a.strAt(0)));
  return {};
}

xb::Item fnCInitialize(xb::Args&) {
  c_initialize();
  return {};
}

xb::Item fnCDeinitialize(xb::Args&) {
  history_free();
  return {};
}

}  // namespace

void register_startup_functions() {
  static const xb::FuncDef defs[] = {
      {"VIEWMODE", fnViewMode},
      {"LXMPATH", fnLxmPath},
      {"HISTFILENAME", fnHistFileName},
      {"IS_OLDWIN", fnIsOldWin},
      {"LXM_VERSION", fnVersion},
      {"VERSION", fnVersion},
      {"EXENAME", fnExeName},
      {"LXM_HAS_GUI", fnHasGui},
      {"HB_GTSYS", fnGtSys},
      {"NOOP", fnNoop},
      {"DEBUG", fnDebug, xb::kSideEffect},
      {"FLUSHALL", fnFlushAll, xb::kSideEffect},
      {"XB_INITIALIZE", fnXbInitialize, xb::kSideEffect},
      {"INIT_PUBLICS", fnInitPublics, xb::kSideEffect},
      {"PARSEARG", fnParseArg, xb::kSideEffect},
      {"C_INITIALIZE", fnCInitialize, xb::kSideEffect},
      {"C_DEINITIALIZE", fnCDeinitialize, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
