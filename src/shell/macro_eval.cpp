/*
 * Runs a command line in stages: an optional ANYPROC rewrite, publics for names assigned with
 * ":=", then either a DO script or a macro expression whose value becomes text. Error reporting is
 * suppressed through SUPPRERR during the attempt. When evaluation breaks or throws, the publics it
 * made are released, the earlier setting is restored and the line is retried as an
 * operating-system command. The result is never empty and is cut to kResultMax bytes.
 */
#include "shell/macro_eval.h"

#include <strings.h>

#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/command_runner.h"
#include "shell/dialog_values.h"
#include "shell/error_handler.h"
#include "shell/item_text.h"
#include "shell/registered_call.h"
#include "shell/script_call.h"

namespace lexmere::shell {

namespace {

constexpr size_t kResultMax = 65200;

bool startsNoCase(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && strncasecmp(s.data(), head.data(), head.size()) == 0;
}

std::string trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The names assigned with ":=" that no variable bears yet become publics.
std::vector<std::string> createAssignedPublics(const std::string& line) {
  std::vector<std::string> created;
  // Scans back from each ":=" over blanks and name characters: in "x := 1 + y" the name is "x". A
  // bare ":=", a name starting with a digit or an existing variable is skipped.
  for (size_t p = line.find(":="); p != std::string::npos; p = line.find(":=", p + 2)) {
    size_t end = p;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    size_t start = end;
    while (start > 0 && isNameChar(line[start - 1])) --start;
    if (start == end) continue;
    std::string name = line.substr(start, end - start);
    if (name[0] >= '0' && name[0] <= '9') continue;
    if (xb::memvar::exists(name)) continue;
    xb::memvar::declarePublic(name);
    created.push_back(name);
  }
  return created;
}

bool fileExists(const std::string& name) { return rtl_call("FILE", {xb::str(name)}).asLogical(); }

// A name that is not found is retried with ".prg" appended, so "DO report" can run report.prg.
std::string runScript(const std::string& name) {
  std::string path = name;
  if (!fileExists(path)) path = name + ".prg";
  if (!fileExists(path)) return "Script not found";
  rtl_call("INTER", {xb::str(path)});
  return "Script executed";
}

// The line as an operating-system command.
std::string runAsCommand(const std::string& line, const std::string& errorText) {
  if (startsNoCase(line, "DOS ")) {
    run_shell_command(line.substr(4));
    return "OS command executed";
  }
  // Started as a program with an argument vector: no shell reads the line.
  auto started = call_registered("C_RUN", {xb::str(line)});
  // Success is a positive number from C_RUN. Otherwise it returns the first non-empty text of
  // error_check, then the caught error's text, then "Undefined expression".
  if (started && started->isNumeric() && started->asInt() > 0) return "OS command executed";
  std::string text = error_check();
  if (text.empty()) text = errorText;
  return text.empty() ? "Undefined expression" : text;
}

// Switches error suppression on for its lifetime and restores the previous setting once, through
// off() or the destructor. A previous value that is not logical restores false.
class Suppression {
 public:
  Suppression() : previous_(call_registered("SUPPRERR", {xb::lgc(true)}).value_or(xb::Item())) {}
  ~Suppression() { off(); }
  void off() {
    if (on_) call_registered("SUPPRERR", {previous_.isLogical() ? previous_ : xb::lgc(false)});
    on_ = false;
  }

 private:
  xb::Item previous_;
  bool on_ = true;
};

xb::Item fnMacroEval(xb::Args& a) { return xb::str(macro_eval(a.strAt(0))); }

}  // namespace

std::string macro_eval(std::string_view text) {
  std::string line(text);
  if (auto r = call_registered("ANYPROC", {xb::str(line)}); r && r->isString()) line = r->asString();
  std::string result;
  {
    Suppression suppression;
    std::vector<std::string> created;
    bool broke = false;
    std::string errorText;
    try {
      created = createAssignedPublics(line);
      if (startsNoCase(line, "DO "))
        result = runScript(trimmed(line.substr(3)));
      else
        result = item_text(xb::macro::eval(line));
    } catch (const xb::Break&) {
      broke = true;
    } catch (const xb::ErrorThrow& e) {
      broke = true;
      errorText = e.what();
    }
    // Releasing and restoring come first, so a failed expression leaves no new publics and the
    // command runs under the earlier error setting.
    if (broke) {
      for (const std::string& name : created) xb::memvar::release(name);
      suppression.off();
      result = runAsCommand(trimmed(line), errorText);
    }
  }
  // An empty result becomes a single blank.
  if (result.empty()) result = " ";
  return cut_utf8(result, kResultMax);
}

void register_macro_eval() {
  static const xb::FuncDef defs[] = {{"MACROEVAL", fnMacroEval, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
