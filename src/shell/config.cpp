/*
 * Builds the configuration array CFG. A default content of {KEY, value} pairs goes into slot 35
 * and is parsed into the other slots; a configuration file's lines then replace that content and
 * are parsed again. cfg_parse_content is where pairs become slot values: it resolves paths against
 * the read file's folder and announces changed slots to the hooks the window layer installs.
 * lxm_read_configuration runs the start-up order: defaults, then the file named in slot 4 or a
 * config.str search, then fallback fonts, sound and plugins. register_config_functions exports
 * these steps to scripts.
 */
#include "shell/config.h"

#include <glib.h>

#include <algorithm>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/config_content.h"
#include "shell/key_value_text.h"
#include "shell/line_reader.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

namespace {

// Set by the cfg_set_*_hook functions; an empty hook is skipped wherever it is used.
struct Hooks {
  std::function<void()> fontRegistry;
  std::function<void(const std::vector<std::string>&)> orders;
  std::function<void(int)> gui;
};

// A function-local static, so the hooks exist whenever the first registration or announcement
// happens.
Hooks& hooks() {
  static Hooks h;
  return h;
}

// The collation order and the characters left out of comparisons are
// texts of the fonts' bytes. Written in UTF-8 (as a text editor or the
// configuration dialog writes letters beyond ASCII) they are converted to
// those bytes; a value that is not UTF-8 holds the bytes already.
xb::Item fontText(const xb::Item& value) {
  if (!value.isString()) return value;
  const std::string& s = value.asString();
  // Pure ASCII needs no conversion, and text that is not valid UTF-8 is taken to be font bytes
  // already; only valid multi-byte UTF-8 is converted.
  const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return value;
  // When UTF8_TO_LXM is not registered or gives something other than text, the value stays as it
  // was.
  std::optional<xb::Item> bytes = call_registered("UTF8_TO_LXM", {value});
  return bytes && bytes->isString() ? *bytes : value;
}

xb::Item pair(const char* key, xb::Item value) { return xb::makeArray({xb::str(key), std::move(value)}); }

std::string withoutFinalSlash(std::string s) {
  // A lone "/" is kept so the root does not become an empty string; "a/b/" becomes "a/b".
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The CFG array, made (35 NIL slots) when the start-up has not made it.
xb::Item cfgOrNew() {
  xb::Item cfg = cfg_array();
  // A CFG of at least 35 slots is reused with its values; a shorter or missing one is replaced by
  // a new public array of NIL slots.
  if (cfg.arrayLen() >= static_cast<size_t>(kCfgSlots)) return cfg;
  xb::MemvarObj* v = xb::memvar::declarePublic("CFG");
  v->value = xb::Item::array(static_cast<size_t>(kCfgSlots));
  return v->value;
}

// The dialect's EMPTY() for the values slots hold.
bool isEmpty(const xb::Item& v) {
  switch (v.type()) {
    case xb::Type::Nil: return true;
    case xb::Type::Logical: return !v.asLogical();
    case xb::Type::Numeric: return v.asDouble() == 0;
    // Text counts as empty when nothing but blanks remains after trim_blanks; any type not listed
    // counts as not empty.
    case xb::Type::String: return trim_blanks(v.asString()).empty();
    case xb::Type::Date: return v.asDate() == 0;
    case xb::Type::Array: return v.arrayLen() == 0;
    case xb::Type::Hash: return v.asHash()->size() == 0;
    default: return false;
  }
}

// A deep copy of an array of arrays (GUICOLORS, LOOKUP, font entries), so
// that slots never share arrays with cfg_content.
xb::Item deepCopy(const xb::Item& v) {
  if (!v.isArray()) return v;
  std::vector<xb::Item> items;
  for (const xb::Item& e : v.elements()) items.push_back(deepCopy(e));
  return xb::Item::array(std::move(items));
}

bool isGroupToken(const std::string& token) {
  // A registered GRCHAR decides; without it, a token with any byte from 1 to 7 counts as a group
  // token.
  if (auto r = call_registered("GRCHAR", {xb::str(token)})) return r->asLogical();
  for (unsigned char c : token)
    if (c >= 1 && c <= 7) return true;
  return false;
}

// CONSULT, CONSULT0 and CONSULT<n>: the slot-5 index (0 when the key is
// not a consult key).
size_t consultIndex(const std::string& key) {
  // Examples: "CONSULT" and "CONSULT0" give 1, "CONSULT3" gives 3, and "CONSULTX" and
  // "CONSULT12345" give 0.
  if (key.rfind("CONSULT", 0) != 0) return 0;
  std::string digits = key.substr(7);
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  if (digits.size() > 4) return 0;  // a corrupt number must not build a huge table
  size_t n = digits.empty() ? 0 : std::stoul(digits);
  // 0 means "not a consult key", so the bare key and index 0 both go to the first entry.
  return n == 0 ? 1 : n;
}

std::string joinComma(const std::vector<std::string>& parts) {
  std::string r;
  // {"a", "b"} gives "a,b"; an empty list gives "".
  for (size_t i = 0; i < parts.size(); ++i) r += (i ? "," : "") + parts[i];
  return r;
}

// FILE_HISTORY_ORDER must match one of these after lower-casing; any other text leaves slot 10 as
// it was.
const char* const kHistoryOrders[] = {"unsorted",       "path,file,ext", "path,ext,file", "file,ext,path",
                                      "file,path,ext", "ext,path,file", "ext,file,path"};

}  // namespace

void cfg_set_font_registry_hook(std::function<void()> hook) { hooks().fontRegistry = std::move(hook); }
void cfg_set_order_hook(std::function<void(const std::vector<std::string>&)> hook) {
  hooks().orders = std::move(hook);
}
void cfg_set_gui_listener(std::function<void(int)> listener) { hooks().gui = std::move(listener); }

void cfg_announce(int slot) {
  // The font registry is refreshed before the GUI listener hears of slot 33; any other slot goes
  // only to the listener.
  if (slot == CFG_FONTS && hooks().fontRegistry) hooks().fontRegistry();
  if (hooks().gui) hooks().gui(slot);
}

// The pairs in effect when a file does not set a key. Paths come from program_dir, with DBREG_PATH
// losing its final slash. Each call builds new items.
xb::Item cfg_default_content() {
  const std::string dir = program_dir();
  std::vector<xb::Item> colors;
  for (long c : {8388608L, 16777215L, 8388608L, 8421631L, 8388608L, 8454016L, 8454143L, 8388608L, 12648320L,
                 8421504L, 8421440L, 0L, 8421504L, 16744576L})
    colors.push_back(xb::num(c));
  return xb::makeArray({
      pair("LXMPATH", xb::str(dir)),
      pair("AUTOSAVE", xb::num(300)),
      pair("DBREG_PATH", xb::str(withoutFinalSlash(dir))),
      pair("DICTIONARY", xb::str("")),
      pair("FILE_HISTORY_ORDER", xb::str("file,ext,path")),
      pair("FONTSIZEMAX", xb::num(12)),
      pair("FONTSIZEMIN", xb::num(10)),
      pair("HELPPATH", xb::str("help")),
      pair("SYSCOLORS", xb::lgc(true)),
      pair("GUICOLORS", xb::Item::array(std::move(colors))),
      pair("HIGHDIA", xb::str("\xB1\xDB\xDF\xC4")),
      pair("KEYBOARD", xb::str(dir + "keyboard.str")),
      pair("LOGPATH", xb::str(dir + "logs")),
      pair("LOOKUP", xb::Item::array()),
      pair("LOWDIA", xb::str("\xDC")),
      pair("MEMOWIDTH", xb::num(20)),
      pair("NUMERIC", xb::lgc(false)),
      pair("RATE", xb::Item::number(0.05, 2)),
      pair("RICHEDIT", xb::num(4)),
      pair("TOOLBAR", xb::lgc(true)),
      pair("VARWIDTH", xb::num(20)),
      pair("WINFONT", xb::makeArray({default_std_font(), default_cjk_font()})),
  });
}

void cfg_parse_content(xb::Item& cfg, bool applyingDefaults) {
  // A CFG shorter than 35 slots is left untouched.
  if (cfg.arrayLen() < static_cast<size_t>(kCfgSlots)) return;
  std::span<xb::Item> slot = cfg.elements();
  auto set = [&](int n, xb::Item v, bool announce) {
    slot[static_cast<size_t>(n - 1)] = std::move(v);
    if (announce) cfg_announce(n);
  };

  // The base of relative paths: the directory of the file read.
  const xb::Item& fileRead = slot[CFG_FILE_READ - 1];
  // fileRead refers to slot 34 itself, so after this store it sees the path with normalised
  // slashes.
  if (fileRead.isString()) slot[CFG_FILE_READ - 1] = xb::str(path_slashes(fileRead.asString()));
  // Example: a file read from "/home/u/cfg/config.str" gives the base "/home/u/cfg"; with no file
  // read, relative paths resolve against the current directory.
  std::string base = current_dir();
  if (fileRead.isString() && !fileRead.asString().empty()) {
    std::string dir = withoutFinalSlash(path_dirname(fileRead.asString()));
    if (!dir.empty()) base = normalize_path(dir);
  }

  set(CFG_CONSULT, xb::Item::array(), false);
  // The first HIGHDIA or LOWDIA replaces slot 7 and later ones append to it, so the slot joins
  // their texts in content order.
  bool diacriticsStarted = false;
  std::vector<std::string> orders;
  // A held copy of slot 35, so its pairs stay alive while slots are replaced.
  xb::Item content = slot[CFG_CONTENT - 1];  // the pairs stay alive while slots change
  for (const xb::Item& element : content.elements()) {
    // Anything that is not a two-element pair with a text key is a verbatim line and sets nothing.
    if (element.arrayLen() != 2 || !element.elements()[0].isString()) continue;  // a verbatim line
    const std::string& key = element.elements()[0].asString();
    const xb::Item& value = element.elements()[1];
    const std::string text = value.isString() ? value.asString() : std::string();

    // A key seen twice overwrites its slot, except consult keys and the diacritics; DICTIONARY is
    // announced only outside the defaults pass.
    if (key == "AUTOSAVE") set(CFG_AUTOSAVE, value, true);
    else if (size_t n = consultIndex(key)) {
      // Example: CONSULT2 with "names, code" gives table "names", made "names.dbf", and rest
      // "code". Slot 5 grows to two entries, the first padded as {"", ""}, and entry 2 becomes
      // {resolved path, "code"}.
      size_t comma = text.find(',');
      std::string table(trim_blanks(text.substr(0, comma)));
      std::string rest = comma == std::string::npos ? std::string() : text.substr(comma + 1);
      // Leading blanks and tabs go; a rest of only blanks becomes empty.
      rest.erase(0, rest.find_first_not_of(" \t") == std::string::npos ? rest.size() : rest.find_first_not_of(" \t"));
      // An empty table name stays empty instead of becoming ".dbf".
      if (!table.empty() && !path_has_extension(table)) table += ".dbf";
      std::vector<xb::Item>& consult = slot[CFG_CONSULT - 1].asArray()->items;
      while (consult.size() < n) consult.push_back(xb::makeArray({xb::str(""), xb::str("")}));
      consult[n - 1] = xb::makeArray({xb::str(resolve_path(base, table)), xb::str(rest)});
    } else if (key == "DBREG_PATH") set(CFG_DBREG_PATH, xb::str(resolve_path(base, text)), true);
    else if (key == "HIGHDIA" || key == "LOWDIA") {
      std::string current = diacriticsStarted ? slot[CFG_DIACRITICS - 1].asString() : std::string();
      diacriticsStarted = true;
      set(CFG_DIACRITICS, xb::str(current + text.substr(0, text.find('\x01'))), false);
    } else if (key == "DICTIONARY") set(CFG_DICTIONARY, xb::str(resolve_path(base, text)), !applyingDefaults);
    else if (key == "EXTRACT") {
      const xb::Item bytes = fontText(value);
      const std::string list = bytes.isString() ? bytes.asString() : std::string();
      std::vector<std::string> groups, plain;
      size_t i = 0;
      // Splits at every comma and keeps empty tokens: "a,,b" gives "a", "" and "b", and a trailing
      // comma adds a final empty token because the loop runs while i <= size.
      while (i <= list.size()) {
        size_t j = list.find(',', i);
        if (j == std::string::npos) j = list.size();
        std::string token = list.substr(i, j - i);
        (isGroupToken(token) ? groups : plain).push_back(std::move(token));
        i = j + 1;
      }
      // Group tokens go to FILLGRSEQ; only the plain ones are kept in slot 9 and _EXTSEQ.
      if (!groups.empty()) call_registered("FILLGRSEQ", {xb::str(joinComma(groups))});
      set(CFG_EXTRACT, xb::str(joinComma(plain)), false);
      xb::memvar::declarePublic("_EXTSEQ")->value = xb::str(joinComma(plain));
    } else if (key == "FILE_HISTORY_ORDER") {
      // Matched without case and stored lower-cased.
      std::string order = lower_ascii(text);
      for (const char* known : kHistoryOrders)
        if (order == known) set(CFG_FILE_HISTORY_ORDER, xb::str(order), true);
    } else if (key == "FONTSIZEMAX") set(CFG_FONTSIZEMAX, value, true);
    else if (key == "FONTSIZEMIN") set(CFG_FONTSIZEMIN, value, true);
    else if (key == "GUICOLORS") set(CFG_GUICOLORS, deepCopy(value), true);
    else if (key == "HELPPATH") set(CFG_HELPPATH, xb::str(resolve_path(base, text)), false);
    else if (key == "KEYBOARD") set(CFG_KEYBOARD, xb::str(resolve_path(base, text)), true);
    else if (key == "LOGPATH") {
      std::string dir = resolve_path(base, text);
      // LOGPATH always ends in "/", so an empty result becomes "/".
      if (dir.empty() || dir.back() != '/') dir += '/';
      set(CFG_LOGPATH, xb::str(dir), true);
    }
    else if (key == "LOOKUP") set(CFG_LOOKUP, deepCopy(value), false);
    else if (key == "NUMERIC") set(CFG_NUMERIC_HIDDEN, xb::lgc(!value.asLogical()), false);
    else if (key == "RATE") set(CFG_RATE, value, false);
    else if (key == "LXMPATH") set(CFG_LXMPATH, value, true);
    else if (key == "SYSCOLORS") set(CFG_SYSCOLORS, value, true);
    else if (key == "TOOLBAR") set(CFG_TOOLBAR, value, true);
    else if (key == "VARWIDTH") set(CFG_VARWIDTH, value, false);
    else if (key == "MEMOWIDTH") set(CFG_MEMOWIDTH, value, true);
    else if (key == "WINFONT" || key == "CJK_FONT" || key == "EXTFONT") {
      // WINFONT, CJK_FONT and EXTFONT each replace the whole of slot 33, so the last of them in
      // the content wins.
      std::vector<xb::Item> fonts;
      for (const xb::Item& entry : value.elements()) {
        // Copied, so resolving paths does not change the pair kept in slot 35.
        xb::Item e = deepCopy(entry);
        std::span<xb::Item> parts = e.elements();
        auto resolve = [&](size_t i) {
          if (i < parts.size() && parts[i].isString()) parts[i] = xb::str(resolve_path(base, parts[i].asString()));
        };
        // An entry of five or more parts has paths at parts 1 and 3, a shorter one at part 0;
        // parts that are not text stay as they are.
        if (parts.size() >= 5) {
          resolve(1);
          resolve(3);
        } else {
          resolve(0);
        }
        fonts.push_back(std::move(e));
      }
      set(CFG_FONTS, xb::Item::array(std::move(fonts)), true);
    } else if (key == "LOGLEVELS") {
      call_registered("LXM_LOG_SET_LEVELS", {value});
    } else if (key == "ORDER") {
      const xb::Item order = fontText(value);
      // With an order hook, the orders are collected and handed over together after the loop,
      // which passes an empty list when no ORDER key exists; without one, ORDER is called at once
      // for each key.
      if (hooks().orders)
        orders.push_back(order.isString() ? order.asString() : std::string());
      else
        call_registered("ORDER", {xb::lgc(true), order});
    }
  }
  // A parse after the start (the configuration dialog's Apply) prepares a
  // changed order at once.
  if (hooks().orders) hooks().orders(orders);
}

// Resets the fixed slots and the default content, then parses it as defaults. Slot 34 is emptied,
// so a relative default such as "help" resolves against the current directory.
void cfg_apply_defaults() {
  xb::Item cfg = cfgOrNew();
  make_default_fonts();
  cfg_set(CFG_FILE_READ, xb::str(""));
  cfg_set(CFG_CONTENT, cfg_default_content());
  cfg_set(CFG_ALWAYS_TRUE, xb::lgc(true));
  cfg_set(CFG_PLUGINS, xb::Item::array());
  cfg_set(CFG_LXMPATH, xb::str(program_dir()));
  cfg_set(CFG_TYPING_EDITS, xb::lgc(true));
  cfg_set(CFG_SOUND_CLASSES, xb::Item::array());
  // A mode set before, for example from the command line, is kept; only an empty one becomes 2.
  // cfgOrNew has made the slots, so the dereference has an item.
  if (isEmpty(*cfg_get_item(CFG_OPEN_MODE))) cfg_set(CFG_OPEN_MODE, xb::num(2));
  cfg_parse_content(cfg, true);
}

// When the file is missing or unreadable, ORDER is given two empty texts and false comes back with
// CFG unchanged.
bool cfg_read_file(xb::Item& cfg, const std::string& name) {
  std::string path = path_slashes(name);
  std::string found = path.empty() ? std::string() : path_find_existing(path);
  std::vector<std::string> lines;
  if (found.empty() || !read_outside_text_lines(found, lines)) {
    call_registered("ORDER", {xb::str(""), xb::str("")});
    return false;
  }
  // A short CFG fails as well, but without the ORDER call.
  if (cfg.arrayLen() < static_cast<size_t>(kCfgSlots)) return false;
  // Slot 34 is set before parsing, so relative paths in the file resolve against its folder.
  cfg.elements()[CFG_FILE_READ - 1] = xb::str(path_get_full(found));
  xb::Item content = xb::Item::array();
  cfg.elements()[CFG_CONTENT - 1] = content;
  // The file's pairs replace the default content; slots already parsed from defaults keep their
  // values for keys the file lacks, because a parse sets only the slots of keys present.
  cfg_lines_to_content(lines, content);
  cfg_parse_content(cfg);
  return true;
}

void lxm_read_configuration(bool plugins) {
  cfg_apply_defaults();
  xb::Item cfg = cfg_array();
  std::optional<std::string> named = cfg_get_string(CFG_CONFIG_ARG);
  if (named && !named->empty()) {
    if (!cfg_read_file(cfg, *named))
      xb::host().messageBox("Cannot read configuration file " + ansi_to_utf8(*named), "Warning", xb::Buttons::Ok,
                            xb::Icon::Warning);
  } else {
    // The start directory's own "config.str" counts only when the program
    // is not started from its own folder (or one below it).
    xb::MemvarObj* initDir = xb::memvar::find("INIT_DIR");
    std::string start = initDir && initDir->value.isString() ? initDir->value.asString() : start_dir();
    std::string dir = program_dir();
    // Example: with program folder "/opt/lx/" and start "/home/u/", "/home/u/config.str" is tried,
    // then "/opt/lx/config.str"; a start of "/opt/lx/sub/" tries only the program's.
    if (start.compare(0, dir.size(), dir) != 0) {
      if (!cfg_read_file(cfg, start + "config.str")) cfg_read_file(cfg, dir + "config.str");
    } else {
      cfg_read_file(cfg, dir + "config.str");
    }
  }
  // A file that empties the fonts gets the two default fonts back, together with the font registry
  // refresh.
  if (isEmpty(*cfg_get_item(CFG_FONTS))) {
    cfg_set(CFG_FONTS, xb::makeArray({default_std_font(), default_cjk_font()}));
    cfg_announce(CFG_FONTS);
  }
  call_registered("INITSOUND");
  if (plugins) call_registered("LXM_LOAD_PLUGINS");
}

// ---- script-level functions ----

namespace {

xb::Item fnLxmReadConfiguration(xb::Args& a) {
  // Plugins load unless the first argument is .F.
  lxm_read_configuration(a.logAt(0, true));
  return {};
}

xb::Item fnDefaultConfig(xb::Args&) {
  cfg_apply_defaults();
  return {};
}

xb::Item fnCfgReadFile(xb::Args& a) {
  // Makes CFG first when it has fewer than 35 slots.
  xb::Item cfg = cfgOrNew();
  return xb::lgc(cfg_read_file(cfg, std::string(a.strAt(0))));
}

xb::Item fnCfgLinesToContent(xb::Args& a) {
  const xb::Item& cfg = a[1];
  // Fills slot 35 of the array given second from the text elements of the first, skipping other
  // elements; NIL comes back either way.
  if (cfg.arrayLen() < static_cast<size_t>(kCfgSlots)) return {};
  std::vector<std::string> lines;
  for (const xb::Item& l : a[0].elements())
    if (l.isString()) lines.push_back(l.asString());
  xb::Item& content = cfg.elements()[CFG_CONTENT - 1];
  cfg_lines_to_content(lines, content);
  return {};
}

xb::Item fnCfgParseContent(xb::Args& a) {
  xb::Item cfg = a[0];
  cfg_parse_content(cfg);
  return {};
}

// Only announces the slot; nothing is parsed.
xb::Item fnCfgParseLine(xb::Args& a) {
  cfg_announce(static_cast<int>(a.intAt(0)));
  return {};
}

xb::Item fnCfgRead(xb::Args& a) {
  std::vector<std::string> values = cfg_read_values(a.strAt(0), a.strAt(1), a.isString(2) ? a.strAt(2) : "");
  // No value gives "", one value gives a text, several give an array of texts.
  if (values.empty()) return xb::str("");
  if (values.size() == 1) return xb::str(values[0]);
  std::vector<xb::Item> items;
  for (std::string& v : values) items.push_back(xb::str(std::move(v)));
  return xb::Item::array(std::move(items));
}

xb::Item fnCfgReadLookup(xb::Args& a) { return cfg_read_lookup(a.strAt(0)); }

xb::Item fnCfgSection(xb::Args& a) { return xb::str(cfg_section(a.strAt(0), a.strAt(1))); }

xb::Item fnGetFormatString(xb::Args& a) {
  // The table's metadata file: its path with ".inf", file name lower-cased.
  std::string inf = path_slashes(a.strAt(0));
  // Example: "DATA/Names.DBF" reads "DATA/names.inf"; its lines are joined with CR LF before the
  // Print section is taken, and an unreadable file gives "".
  std::string dir = path_dirname(inf);
  std::string file = lower_ascii(path_basename(inf));
  path_set_extension(file, ".inf");
  std::vector<std::string> lines;
  if (!read_text_lines(dir + file, lines)) return xb::str("");
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return xb::str(cfg_section(text, "Print"));
}

// Example: "a/b/c.dbf" gives "a/b".
xb::Item fnGetDirname(xb::Args& a) { return xb::str(withoutFinalSlash(path_dirname(path_slashes(a.strAt(0))))); }

xb::Item fnNormalizePath(xb::Args& a) { return xb::str(normalize_path(a.strAt(0))); }

}  // namespace

void register_config_functions() {
  // Functions that change CFG, memory variables or files are marked kSideEffect; the readers carry
  // no flag.
  static const xb::FuncDef defs[] = {
      {"LXM_READ_CONFIGURATION", fnLxmReadConfiguration, xb::kSideEffect},
      {"DEFAULTCONFIG", fnDefaultConfig, xb::kSideEffect},
      {"CFG_READ_FILE", fnCfgReadFile, xb::kSideEffect},
      {"CFG_LINES_TO_CONTENT", fnCfgLinesToContent, xb::kSideEffect},
      {"CFG_PARSE_CONTENT", fnCfgParseContent, xb::kSideEffect},
      {"C_CFG_PARSE_LINE", fnCfgParseLine, xb::kSideEffect},
      {"CFGREAD", fnCfgRead},
      {"CFGREADLOOKUP", fnCfgReadLookup},
      {"CFGSECTION", fnCfgSection},
      {"GETFORMATSTRING", fnGetFormatString},
      {"GET_DIRNAME", fnGetDirname},
      {"NORMALIZE_PATH", fnNormalizePath},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
