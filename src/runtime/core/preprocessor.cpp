#include "runtime/core/preprocessor.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "runtime/core/module.h"
#include "runtime/core/sourcelines.h"

namespace xb::code {

namespace {

// Nesting deeper than this is a file including itself (directly or not).
constexpr int kMaxIncludeDepth = 32;
// Substitution nested deeper than this leaves the remaining names as written.
constexpr int kMaxExpansionDepth = 64;

// Trims spaces, tabs and carriage returns, so a CRLF line end never reaches a directive's
// argument.
std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// The folder part of a path with its trailing slash, or empty for a bare name, ready to prefix an
// include name.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the whole file unchanged in binary mode and returns false only when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  out = buf.str();
  return true;
}

class Preprocessor {
 public:
  explicit Preprocessor(const std::vector<std::string>& folders) : folders_(folders) {}

  // Each call keeps its own stack of open conditionals, so an #ifdef must be closed in the file
  // that opened it.
  void run(std::string_view source, const std::string& file, const std::string& dir, int depth) {
    struct Cond {
      bool active;      // this branch's lines are kept
      // outerActive remembers whether the enclosing branch is kept, so an #else can never switch
      // lines on inside a skipped region.
      bool outerActive;
      bool sawElse;
      int line;
    };
    std::vector<Cond> conds;
    auto active = [&] { return conds.empty() || conds.back().active; };
    inComment_ = false;
    int lineNo = 0;
    size_t i = 0;
    // The <= together with the break at the end also visits a last line without a newline; "a\nb"
    // and "a\n" each give two lines, the second one empty in the latter.
    while (i <= source.size()) {
      size_t e = source.find('\n', i);
      if (e == std::string_view::npos) e = source.size();
      std::string_view phys = source.substr(i, e - i);
      ++lineNo;
      size_t first = phys.find_first_not_of(" \t");
      bool directive = !inComment_ && first != std::string_view::npos && phys[first] == '#';
      if (directive) {
        std::string rest = trim(phys.substr(first + 1));
        size_t we = 0;
        while (we < rest.size() && isIdentChar(rest[we])) ++we;
        std::string word = rest.substr(0, we);
        // Directive words are case-insensitive, so #IFDEF and #ifdef are the same.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string arg = trim(std::string_view(rest).substr(we));
        auto fail = [&](const std::string& msg) -> void { throw ModuleError(file + "(" + std::to_string(lineNo) + "): " + msg, lineNo); };
        // The conditional directives are read even in skipped branches so that their nesting is
        // still counted.
        if (word == "ifdef" || word == "ifndef") {
          std::string name = nameArg(arg);
          if (name.empty()) fail("#" + word + " needs a name");
          bool defined = defines_.count(name) != 0;
          bool outer = active();
          conds.push_back({outer && (word == "ifdef" ? defined : !defined), outer, false, lineNo});
        } else if (word == "else") {
          if (conds.empty() || conds.back().sawElse) fail("#else without #ifdef");
          conds.back().sawElse = true;
          // Inside a skipped region outerActive is false, so both branches stay skipped; in a kept
          // region the #else branch is kept only when the #ifdef branch was not.
          conds.back().active = conds.back().outerActive && !conds.back().active;
        } else if (word == "endif") {
          if (conds.empty()) fail("#endif without #ifdef");
          conds.pop_back();
        } else if (!active()) {
          // Directives of a skipped branch are not read.
        } else if (word == "include") {
          includeFile(arg, file, dir, lineNo, depth, fail);
        } else if (word == "define") {
          size_t ne = 0;
          while (ne < arg.size() && isIdentChar(arg[ne])) ++ne;
          std::string name = arg.substr(0, ne);
          if (name.empty() || !isIdentStart(name[0])) fail("#define needs a name");
          // Only object-like defines exist: NAME( directly after the name is refused, while NAME
          // (x) defines the text (x).
          if (ne < arg.size() && arg[ne] == '(') fail("#define with parameters is not supported");
          std::string value = stripComment(trim(std::string_view(arg).substr(ne)));
          auto old = defines_.find(name);
          // A redefinition with a different value warns and the same value again is silent; either
          // way the new value replaces the old.
          if (old != defines_.end() && old->second != value)
            warnings_.push_back(file + "(" + std::to_string(lineNo) + "): " + name + " is defined again");
          defines_[name] = std::move(value);
        } else if (word == "undef") {
          std::string name = nameArg(arg);
          if (name.empty()) fail("#undef needs a name");
          defines_.erase(name);
        } else {
          fail("directive #" + (word.empty() ? rest : word) + " is not supported");
        }
        // A directive line still emits an empty line, which keeps the output lines aligned with
        // origins_.
        emit("", file, lineNo);
      } else if (!active()) {
        emit("", file, lineNo);
      } else {
        emit(expandLine(phys), file, lineNo);
      }
      if (e == source.size()) break;
      i = e + 1;
    }
    // The error names the innermost unclosed #ifdef at its own line.
    if (!conds.empty())
      throw ModuleError(file + "(" + std::to_string(conds.back().line) + "): #ifdef is not closed by #endif",
                        conds.back().line);
  }

  Preprocessed result() {
    Preprocessed p;
    p.text = std::move(text_);
    p.origins = std::move(origins_);
    p.warnings = std::move(warnings_);
    return p;
  }

 private:
  // Returns the name only when nothing follows it, so #ifdef A B fails; the first character is not
  // checked here.
  static std::string nameArg(const std::string& arg) {
    size_t ne = 0;
    while (ne < arg.size() && isIdentChar(arg[ne])) ++ne;
    return trim(std::string_view(arg).substr(ne)).empty() ? arg.substr(0, ne) : std::string();
  }

  // The value of a #define without a trailing "//" or "&&" comment.
  static std::string stripComment(const std::string& value) {
    // Quotes are skipped, so "//" inside a string stays: #define U "a//b" keeps its value, while
    // #define N 10 // ten gives 10.
    char close = 0;
    for (size_t k = 0; k < value.size(); ++k) {
      char c = value[k];
      if (close) {
        if (c == close) close = 0;
      } else if (c == '"' || c == '\'') {
        close = c;
      } else if ((c == '/' || c == '&') && k + 1 < value.size() && value[k + 1] == c) {
        return trim(std::string_view(value).substr(0, k));
      }
    }
    return value;
  }

  template <class Fail>
  void includeFile(const std::string& arg, const std::string& file, const std::string& dir, int lineNo, int depth,
                   Fail fail) {
    // "name" and <name> are accepted alike and searched the same way.
    if (arg.size() < 2 || !((arg.front() == '"' && arg.back() == '"') || (arg.front() == '<' && arg.back() == '>')))
      fail("#include needs a file name in quotes");
    std::string name = arg.substr(1, arg.size() - 2);
    if (name.empty()) fail("#include needs a file name in quotes");
    if (depth >= kMaxIncludeDepth) fail("#include nested too deeply at " + name);
    std::vector<std::string> candidates;
    // An absolute name is used as given; otherwise the includer's folder comes first, then the
    // configured folders, and the bare name only for text that has no folder.
    if (name[0] == '/') {
      candidates.push_back(name);
    } else {
      if (!dir.empty()) candidates.push_back(dir + name);
      for (const std::string& f : folders_)
        if (!f.empty()) candidates.push_back(f.back() == '/' ? f + name : f + "/" + name);
      if (dir.empty()) candidates.push_back(name);
    }
    for (const std::string& path : candidates) {
      std::string body;
      // The first readable candidate wins, and an unreadable one is passed over silently.
      if (!readFile(path, body)) continue;
      // The included file may end inside a comment of its own, so the includer's comment state is
      // put back after it.
      bool outerComment = inComment_;
      run(body, path, folderOf(path), depth + 1);
      inComment_ = outerComment;
      return;
    }
    fail("cannot open include file " + name);
  }

  void emit(std::string line, const std::string& file, int lineNo) {
    // Lines are joined by newlines with none after the last, so origins_ holds one entry per
    // output line.
    if (!origins_.empty()) text_ += '\n';
    text_ += line;
    origins_.push_back({file, lineNo});
  }

  // Replaces the defined names of one line outside strings and comments;
  // follows "/* */" comments across lines.
  std::string expandLine(std::string_view line) {
    // With nothing defined no substitution is needed, but the comment state must still be followed
    // for the lines after.
    if (defines_.empty()) {
      scanComments(line);
      return std::string(line);
    }
    return expand(line, 0, {});
  }

  void scanComments(std::string_view line) {
    char close = 0;
    std::string before;
    for (size_t k = 0; k < line.size(); ++k) {
      char c = line[k];
      if (inComment_) {
        if (c == '*' && k + 1 < line.size() && line[k + 1] == '/') inComment_ = false, ++k;
        continue;
      }
      if (close) {
        if (c == close) close = 0;
      } else if (c == '"' || c == '\'') {
        close = c;
      } else if (c == '[' && bracketOpensString(before)) {
        close = ']';
      } else if ((c == '/' || c == '&') && k + 1 < line.size() && line[k + 1] == c) {
        return;
      } else if (c == '/' && k + 1 < line.size() && line[k + 1] == '*') {
        inComment_ = true;
        ++k;
      }
      before += c;
    }
  }

  // active holds the names being expanded on the current path and is copied per call, so sibling
  // expansions do not see each other's names.
  std::string expand(std::string_view line, int depth, std::set<std::string> active) {
    std::string out;
    char close = 0;
    size_t k = 0;
    while (k < line.size()) {
      char c = line[k];
      if (inComment_ && depth == 0) {
        out += c;
        if (c == '*' && k + 1 < line.size() && line[k + 1] == '/') {
          inComment_ = false;
          out += '/';
          ++k;
        }
        ++k;
        continue;
      }
      if (close) {
        out += c;
        if (c == close) close = 0;
        ++k;
        continue;
      }
      if (c == '"' || c == '\'') {
        close = c;
      } else if (c == '[' && bracketOpensString(out)) {
        close = ']';
      } else if ((c == '/' || c == '&') && k + 1 < line.size() && line[k + 1] == c) {
        // The rest of the line after // or && is copied unexpanded.
        out.append(line.substr(k));
        break;
      } else if (c == '/' && k + 1 < line.size() && line[k + 1] == '*' && depth == 0) {
        inComment_ = true;
        out += "/*";
        k += 2;
        continue;
      } else if (c >= '0' && c <= '9') {
        // A number with its letters ("1E5", "0x1F") holds no name.
        while (k < line.size() && (isIdentChar(line[k]) || line[k] == '.')) out += line[k++];
        continue;
      } else if (isIdentStart(c)) {
        size_t e = k;
        while (e < line.size() && isIdentChar(line[e])) ++e;
        std::string name(line.substr(k, e - k));
        k = e;
        auto it = defines_.find(name);
        // A name stays as written when it is undefined, already being expanded or too deep: with
        // #define A A+1, A becomes A+1 and the inner A is left alone.
        if (it == defines_.end() || active.count(name) || depth >= kMaxExpansionDepth) {
          out += name;
        } else {
          std::set<std::string> inner = active;
          inner.insert(name);
          // The value is expanded in turn, so a define may use others: with B defined as 2 and C
          // as B*B, C becomes 2*2.
          out += expand(it->second, depth + 1, inner);
        }
        continue;
      }
      out += c;
      ++k;
    }
    return out;
  }

  const std::vector<std::string>& folders_;
  std::map<std::string, std::string> defines_;
  bool inComment_ = false;
  std::string text_;
  std::vector<LineOrigin> origins_;
  std::vector<std::string> warnings_;
};

}  // namespace

// One Preprocessor per call, so defines start empty and then hold across the whole source and
// every file it includes.
Preprocessed preprocess(std::string_view source, const std::string& file, const std::string& dir,
                        const std::vector<std::string>& includeFolders) {
  Preprocessor p(includeFolders);
  p.run(source, file, dir, 0);
  return p.result();
}

}  // namespace xb::code
