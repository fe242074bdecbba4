#include "db/script_interpreter.h"

#include <optional>
#include <vector>

#include "db/operation_errors.h"
#include "db/table_use.h"
#include "runtime/core/callstack.h"
#include "runtime/core/classdef.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "shell/error_handler.h"
#include "shell/line_reader.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

// Entries of each stack: the outer level and 99 nested structures.
constexpr size_t kStackEntries = 100;
constexpr size_t kMaxNesting = kStackEntries - 1;

const char kNestedTooDeeply[] = "Control structures nested too deeply:";
const char kUnclosed[] = "Unclosed control structures";

enum class Keyword { None, DoWhile, Exit, Loop, If, DoCase, EndDo, EndIf, EndCase, Else, Case, Otherwise, Return };

struct Line {
  std::string code;  // trimmed, without its comment; "" for lines to skip
  Keyword keyword = Keyword::None;
  std::string condition;  // the text after DO WHILE, IF or CASE
};

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The line without the comment that "&&" starts outside a quoted literal.
std::string withoutComment(const std::string& s) {
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '&' && i + 1 < s.size() && s[i + 1] == '&') {
      return s.substr(0, i);
    }
  }
  return s;
}

// The word starting at pos (upper case) and the position after it.
std::string wordAt(const std::string& s, size_t pos, size_t* end) {
  size_t e = pos;
  while (e < s.size() && isWordChar(s[e])) ++e;
  *end = e;
  return xb::upperAscii(s.substr(pos, e - pos));
}

Line parseLine(const std::string& raw) {
  Line line;
  std::string code = trim(withoutComment(raw));
  if (code.empty() || code[0] == '*') return line;
  line.code = code;
  size_t end;
  std::string first = wordAt(code, 0, &end);
  Keyword kw = Keyword::None;
  if (first == "DO") {
    size_t next = code.find_first_not_of(" \t", end);
    if (next != std::string::npos) {
      std::string second = wordAt(code, next, &end);
      if (second == "WHILE") kw = Keyword::DoWhile;
      if (second == "CASE") kw = Keyword::DoCase;
    }
  } else {
    static const std::pair<const char*, Keyword> kWords[] = {
        {"EXIT", Keyword::Exit},       {"LOOP", Keyword::Loop},   {"IF", Keyword::If},
        {"ENDDO", Keyword::EndDo},     {"ENDIF", Keyword::EndIf}, {"ENDCASE", Keyword::EndCase},
        {"ELSE", Keyword::Else},       {"CASE", Keyword::Case},   {"OTHERWISE", Keyword::Otherwise},
        {"RETURN", Keyword::Return},
    };
    for (const auto& [word, k] : kWords)
      if (first == word) kw = k;
  }
  line.keyword = kw;
  if (kw == Keyword::DoWhile || kw == Keyword::If || kw == Keyword::Case) line.condition = trim(code.substr(end));
  return line;
}

// A structural fault of the script: its text and the line number reported.
struct StructuralError {
  std::string message;
  size_t line;
};

// A run-time error of the line with this index; ERROR_MESS holds its text.
struct RuntimeError {
  size_t index;
};

class Interpreter {
 public:
  explicit Interpreter(std::vector<Line> lines) : lines_(std::move(lines)) {}

  // Runs the script; the message of the error that stopped it, if any.
  std::optional<std::string> run() {
    xb::memvar::declarePrivate("WCOND")->value = xb::str(".T.");
    xb::memvar::declarePrivate("ICOND")->value = xb::str(".T.");
    xb::memvar::declarePrivate("CCOND")->value = xb::str(".T.");
    xb::memvar::declarePrivate("B_TEST_VAR")->value = xb::str("");
    setErrorMess("");
    take_error_flag();
    try {
      size_t i = 0;
      while (i < lines_.size()) {
        if (breakPressed()) throw StructuralError{"Escape pressed:", i};
        if (lines_[i].code.empty()) {
          ++i;
          continue;
        }
        if (lines_[i].keyword == Keyword::Return) break;
        setText("B_TEST_VAR", lines_[i].code);
        if (xb::CallFrame* frame = xb::callStack().top()) frame->line = static_cast<int>(i + 1);
        i = step(i);
      }
    } catch (const StructuralError& e) {
      setErrorMess(e.message);
      return report(e.line);
    } catch (const RuntimeError& e) {
      return report(e.index + 1);
    }
    return std::nullopt;
  }

 private:
  struct LoopLevel {
    std::string condition;
    size_t start;
    size_t ifDepth;
    size_t caseDepth;
  };
  struct IfLevel {
    std::string condition;
    bool wasTrue;
  };
  struct CaseLevel {
    std::string condition;
    bool taken;
  };

  // Interprets line i; answers the index of the next line to interpret.
  size_t step(size_t i) {
    const Line& line = lines_[i];
    switch (line.keyword) {
      case Keyword::DoWhile: return doWhile(i);
      case Keyword::Exit: return exitLoop(i);
      case Keyword::Loop: return loopAgain(i);
      case Keyword::If: return ifThen(i);
      case Keyword::DoCase:
        checkDepth(cases_.size(), i);
        cases_.push_back({".T.", false});
        setConditions();
        return i + 1;
      case Keyword::EndDo: return endDo(i);
      case Keyword::EndIf:
        if (!ifOpenInLoop()) throw StructuralError{"ENDIF without IF:", i};
        ifs_.pop_back();
        setConditions();
        return i + 1;
      case Keyword::EndCase:
        if (!caseOpenInLoop()) throw StructuralError{"ENDCASE without DO CASE:", i};
        cases_.pop_back();
        setConditions();
        return i + 1;
      case Keyword::Else: return elseBranch(i);
      case Keyword::Case:
      case Keyword::Otherwise: return caseBranch(i);
      case Keyword::Return:
      case Keyword::None: break;
    }
    execute(i);
    return i + 1;
  }

  size_t doWhile(size_t i) {
    checkDepth(loops_.size(), i);
    loops_.push_back({lines_[i].condition, i, ifs_.size(), cases_.size()});
    setConditions();
    if (holds(lines_[i].condition, i)) return i + 1;
    // The loop never starts: on after its ENDDO.
    size_t end = skip(i, Keyword::DoWhile, false, true, "DO WHILE without ENDDO:");
    loops_.pop_back();
    setConditions();
    return end + 1;
  }

  size_t exitLoop(size_t i) {
    if (loops_.empty()) throw StructuralError{"EXIT without DO WHILE:", i};
    unwindToLoop();
    size_t end = skip(i, Keyword::DoWhile, false, false, "EXIT without ENDDO:");
    loops_.pop_back();
    setConditions();
    return end + 1;
  }

  size_t loopAgain(size_t i) {
    if (loops_.empty()) throw StructuralError{"LOOP without DO WHILE:", i};
    unwindToLoop();
    const LoopLevel& loop = loops_.back();
    if (holds(loop.condition, i)) return loop.start + 1;
    size_t end = skip(i, Keyword::DoWhile, false, false, "DO WHILE without ENDDO:");
    loops_.pop_back();
    setConditions();
    return end + 1;
  }

  size_t endDo(size_t i) {
    if (loops_.empty()) throw StructuralError{"ENDDO without DO WHILE:", i};
    const LoopLevel& loop = loops_.back();
    if (ifs_.size() != loop.ifDepth || cases_.size() != loop.caseDepth) throw StructuralError{kUnclosed, i};
    if (holds(loop.condition, i)) return loop.start + 1;
    loops_.pop_back();
    setConditions();
    return i + 1;
  }

  size_t ifThen(size_t i) {
    checkDepth(ifs_.size(), i);
    ifs_.push_back({lines_[i].condition, false});
    setConditions();
    if (holds(lines_[i].condition, i)) {
      ifs_.back().wasTrue = true;
      return i + 1;
    }
    size_t at = skip(i, Keyword::If, true, true, "IF without ENDIF:");
    if (lines_[at].keyword == Keyword::Else) return at + 1;
    ifs_.pop_back();
    setConditions();
    return at + 1;
  }

  size_t elseBranch(size_t i) {
    if (!ifOpenInLoop()) throw StructuralError{"ELSE without IF:", i};
    if (!ifs_.back().wasTrue) return i + 1;
    size_t end = skip(i, Keyword::If, false, true, "ELSE without ENDIF:");
    ifs_.pop_back();
    setConditions();
    return end + 1;
  }

  size_t caseBranch(size_t i) {
    // This fault is reported with the line after the CASE line.
    if (!caseOpenInLoop()) throw StructuralError{"CASE/OTHERWISE without DO CASE:", i + 1};
    CaseLevel& level = cases_.back();
    if (level.taken) {
      level.taken = false;
      size_t end = skip(i, Keyword::DoCase, false, true, "CASE/OTHERWISE without ENDCASE:");
      cases_.pop_back();
      setConditions();
      return end + 1;
    }
    bool otherwise = lines_[i].keyword == Keyword::Otherwise;
    level.condition = otherwise ? ".T." : lines_[i].condition;
    setConditions();
    if (otherwise || holds(level.condition, i)) {
      cases_.back().taken = true;
      return i + 1;
    }
    size_t at = skip(i, Keyword::DoCase, true, true, "CASE/OTHERWISE without ENDCASE:");
    if (lines_[at].keyword != Keyword::EndCase) return at;
    cases_.pop_back();
    setConditions();
    return at + 1;
  }

  // The line that ends a skip from line i over the structure of `kind`
  // (DoWhile, If or DoCase): its closing keyword at the same depth, or with
  // `atBranch` also its ELSE or its next CASE/OTHERWISE. With `balanced`,
  // the other two kinds of structure must open and close within the
  // skipped lines.
  size_t skip(size_t i, Keyword kind, bool atBranch, bool balanced, const char* missingEnd) {
    long depth[3] = {0, 0, 0};  // loops, IFs, CASEs
    bool unbalanced = false;
    auto index = [](Keyword k) { return k == Keyword::DoWhile ? 0 : k == Keyword::If ? 1 : 2; };
    int own = index(kind);
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      Keyword k = lines_[j].keyword;
      int opened = k == Keyword::DoWhile ? 0 : k == Keyword::If ? 1 : k == Keyword::DoCase ? 2 : -1;
      int closed = k == Keyword::EndDo ? 0 : k == Keyword::EndIf ? 1 : k == Keyword::EndCase ? 2 : -1;
      bool branch = (own == 1 && k == Keyword::Else) || (own == 2 && (k == Keyword::Case || k == Keyword::Otherwise));
      if ((closed == own || (atBranch && branch)) && depth[own] == 0) {
        if (balanced && (unbalanced || depth[(own + 1) % 3] != 0 || depth[(own + 2) % 3] != 0))
          throw StructuralError{kUnclosed, i};
        return j;
      }
      if (opened >= 0) ++depth[opened];
      if (closed >= 0 && --depth[closed] < 0 && closed != own) unbalanced = true;
    }
    throw StructuralError{missingEnd, i};
  }

  void checkDepth(size_t depth, size_t i) {
    if (depth >= kMaxNesting) throw StructuralError{kNestedTooDeeply, i};
  }

  // EXIT and LOOP leave the IFs and CASEs opened inside the loop.
  void unwindToLoop() {
    const LoopLevel& loop = loops_.back();
    ifs_.resize(std::min(ifs_.size(), loop.ifDepth));
    cases_.resize(std::min(cases_.size(), loop.caseDepth));
    setConditions();
  }

  // An IF (a DO CASE) open in the innermost loop, or outside any loop.
  bool ifOpenInLoop() const { return ifs_.size() > (loops_.empty() ? 0 : loops_.back().ifDepth); }
  bool caseOpenInLoop() const { return cases_.size() > (loops_.empty() ? 0 : loops_.back().caseDepth); }

  void setConditions() {
    setText("WCOND", loops_.empty() ? ".T." : loops_.back().condition);
    setText("ICOND", ifs_.empty() ? ".T." : ifs_.back().condition);
    setText("CCOND", cases_.empty() ? ".T." : cases_.back().condition);
  }

  static void setText(const char* name, const std::string& value) { xb::memvar::put(name, xb::str(value)); }

  static void setErrorMess(const std::string& text) {
    xb::memvar::declarePublic("ERROR_MESS")->value = xb::str(text);
  }

  // Runs fn for line i; a run-time error (thrown, or met by the error
  // handler, which raises the error flag) stops the script.
  template <class Fn>
  xb::Item checked(size_t i, Fn fn) {
    try {
      xb::Item v = fn();
      if (take_error_flag()) throw RuntimeError{i};
      return v;
    } catch (const xb::ErrorThrow& e) {
      setErrorMess(shell::error_message(*e.error()));
    } catch (const xb::Break& b) {
      xb::ObjectObj* o = b.value.asObject();
      if (o && o->classDef() == xb::ErrorObj::errorClass())
        setErrorMess(shell::error_message(static_cast<const xb::ErrorObj&>(*o)));
      else if (!xb::memvar::find("ERROR_MESS") || xb::memvar::get("ERROR_MESS").strLen() == 0)
        setErrorMess("BREAK");
      take_error_flag();
    }
    throw RuntimeError{i};
  }

  void execute(size_t i) {
    checked(i, [&] { return xb::macro::eval(lines_[i].code); });
  }

  // A condition that is not logical is the dialect's argument error of a
  // conditional.
  bool holds(const std::string& condition, size_t i) {
    return checked(i, [&] {
             xb::Item v = xb::macro::eval(condition);
             if (!v.isLogical()) xb::errorRT(xb::EG_ARG, 1066, "conditional", std::span<const xb::Item>(&v, 1));
             return v;
           })
        .asLogical();
  }

  static bool breakPressed() {
    auto pressed = shell::call_registered("CTRLBREAK");
    return pressed && pressed->asLogical();
  }

  std::string report(size_t line) {
    xb::Item mess = xb::memvar::find("ERROR_MESS") ? xb::memvar::get("ERROR_MESS") : xb::Item();
    std::string text = mess.asString() + " (line " + std::to_string(line) + ") :";
    xb::host().messageBox(text, "", xb::Buttons::Ok, xb::Icon::Error);
    return text;
  }

  std::vector<Line> lines_;
  std::vector<LoopLevel> loops_;
  std::vector<IfLevel> ifs_;
  std::vector<CaseLevel> cases_;
};

std::string scriptPath(const std::string& file) {
  std::string found = shell::path_find_existing(file);
  if (!found.empty()) return found;
  if (!shell::path_has_extension(file)) {
    found = shell::path_find_existing(file + ".PRG");
    if (!found.empty()) return found;
  }
  return file;
}

xb::Item fnInter(xb::Args& a) {
  run_script(std::string(a.strAt(0)));
  return {};
}

}  // namespace

bool run_script(const std::string& file) {
  std::string path = scriptPath(file);
  std::vector<std::string> raw;
  // A script edited on two systems may mix line ends: each line ends at
  // its own first one.
  if (!shell::read_outside_text_lines(path, raw)) {
    xb::errorRT(xb::EG_OPEN, 2, "INTER", {}, "Open error: cannot read the script " + path);
    return false;
  }
  std::vector<Line> lines;
  lines.reserve(raw.size());
  for (const std::string& r : raw) lines.push_back(parseLine(r));
  std::optional<std::string> failure;
  {
    // The script's own frame: its private variables end with it.
    xb::CallScope frame("INTER");
    failure = Interpreter(std::move(lines)).run();
  }
  lx_use_close();
  return !failure;
}

void register_script_interpreter() {
  static const xb::FuncDef defs[] = {{"INTER", fnInter, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
