#include "procs/html_conversion.h"

#include <algorithm>
#include <cstdlib>

#include "db/text_replace.h"
#include "procs/convert_folder.h"
#include "procs/export_values.h"
#include "procs/export_run.h"
#include "procs/html_line_text.h"
#include "procs/target_file.h"
#include "procs/text_lines.h"
#include "procs/user_message.h"
#include "runtime/core/blanks.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "shell/line_reader.h"
#include "shell/paths.h"
#include "text/lxm_codec.h"
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

constexpr unsigned char kCjkFont = 1;
constexpr unsigned char kFontZero = 0x7F;
constexpr char kCell = 0x14;

std::string trim(std::string_view s) { return xb::trimmedSpaces(s); }

std::string trim_left(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (text.find(from) != std::string::npos) text = db::apply_replacement_pairs(std::move(text), {{from, to}});
}

// The FONT tags of one line: at most one face open at a time.
class FontSwitch {
 public:
  FontSwitch(std::string& out, const std::string& cjk_font) : out_(out), cjk_font_(cjk_font) {}
  void to(const std::string& font) {
    if (open_ && font == current_) return;
    if (open_) out_ += "</FONT>";
    out_ += "<FONT FACE=\"" + font + "\">";
    current_ = font;
    open_ = true;
  }
  // Before any other character; after a CJK run a blank keeps the next
  // text apart from it.
  void close_before_text() {
    if (!open_) return;
    out_ += "</FONT>";
    if (current_ == cjk_font_) out_ += "&nbsp;";
    open_ = false;
  }
  void close() {
    if (open_) out_ += "</FONT>";
    open_ = false;
  }

 private:
  std::string& out_;
  const std::string& cjk_font_;
  std::string current_;
  bool open_ = false;
};

struct HtmlState {
  bool table_open = false;
  bool breaking = false;
  bool italic = false, bold = false, condensed = false, underline = false;
};

class HtmlConverter {
 public:
  HtmlConverter(TextLines& in, const HtmlReplacements& replacements) : in_(in), replacements_(replacements) {}

  // LINEPROC: the next source line converted, with the lines a hyphen
  // joins to it. A joined line brings its own table tag; when breaking is
  // on at the end, every joined line is preceded by "<BR>". The lines are
  // joined one after the other into one text, so a run of any length costs
  // time in proportion to its size.
  std::string line_proc() {
    std::string joined;
    std::vector<size_t> line_starts;  // where each line's text begins, after its table tag
    append_converted(joined, line_starts);
    while (joined.ends_with("-") && !joined.ends_with(" -") && !in_.at_end()) {
      const long at = in_.position();
      const bool letter = text::is_alpha(in_.next());
      in_.seek(at);
      if (letter) joined.pop_back();
      append_converted(joined, line_starts);
    }
    if (!state_.breaking) return joined;
    std::string out;
    out.reserve(joined.size() + 4 * line_starts.size());
    size_t from = 0;
    for (size_t start : line_starts) {
      out.append(joined, from, start - from);
      out += "<BR>";
      from = start;
    }
    out.append(joined, from);
    return out;
  }

  bool table_open() const { return state_.table_open; }

 private:
  // The next source line converted, after its table tag, appended to out.
  void append_converted(std::string& out, std::vector<size_t>& line_starts) {
    std::string line = cv_proc(trim_right_blanks(in_.next()), replacements_, html_line_text);
    std::string prefix;
    const bool cells = line.find(kCell) != std::string::npos;
    if (cells) {
      if (!state_.table_open) prefix = "<table BORDER=3 CELLSPACING=3 CELLPADDING=3 >\r\n";
      state_.table_open = true;
      const size_t first = line.find(kCell);
      line.replace(first, 1, "<tr>\r\n<td>");
      replace_all(line, std::string(1, kCell), "</td>\r\n<td>");
      line += "\r\n</td>\r\n</tr>\r\n";
    } else if (state_.table_open) {
      prefix = "</table>\r\n";
      state_.table_open = false;
    }

    if (line.find("\\R") != std::string::npos) state_.breaking = false;
    if (line.find("\\r") != std::string::npos) state_.breaking = true;
    replace_all(line, "\\R", "");
    replace_all(line, "\\r", "");

    // A style that runs on from the line before repeats its code at the
    // start of this line.
    const std::pair<const char*, bool*> spanning[] = {
        {"\\I", &state_.italic}, {"\\B", &state_.bold}, {"\\C", &state_.condensed}, {"\\U", &state_.underline}};
    for (const auto& [code, on] : spanning) {
      if (!trim_left(line).starts_with(code)) {
        *on = false;
      } else if (*on) {
        line.erase(line.find(code), 2);
      } else {
        *on = true;
      }
    }
    static const std::pair<const char*, const char*> kTags[] = {
        {"\\I", "<I>"}, {"\\i", "</I>"}, {"\\B", "<B>"},   {"\\b", "</B>"},   {"\\U", "<U>"},  {"\\u", "</U>"},
        {"\\C", "<FONT SIZE=-1>"},       {"\\c", "</FONT>"}, {"\\H", "<SUP>"}, {"\\h", "</SUP>"}, {"\\L", "<SUB>"},
        {"\\l", "</SUB>"}};
    for (const auto& [code, tag] : kTags) replace_all(line, code, tag);

    if (!cells) {
      if (line.empty()) line = "<BR>";
      else if (line.starts_with("  ")) line = "<BR>&nbsp;&nbsp;&nbsp;&nbsp;" + trim_left(line);
    }
    replace_all(line, "   ", "&nbsp;&nbsp;&nbsp;");
    out += prefix;
    line_starts.push_back(out.size());
    out += line;
  }

  TextLines& in_;
  const HtmlReplacements& replacements_;
  HtmlState state_;
};

// The path of a table named in l2w.cfg: relative to the convert folder.
std::string table_path(const std::string& folder, const std::string& name) {
  const std::string slashed = shell::path_slashes(name);
  return slashed.starts_with("/") ? slashed : folder + slashed;
}

}  // namespace

bool HtmlReplacements::read(const std::string& folder) {
  std::vector<std::string> lines;
  if (!shell::read_outside_text_lines(folder + "l2w.cfg", lines)) return false;
  for (const std::string& line : lines) {
    if (const size_t at = line.find("1="); at != std::string::npos)
      cjk_font = line.substr(at + 2, line.find(',', at + 2) - (at + 2));
    const size_t lst = line.find(".lst");
    if (lst == std::string::npos) continue;
    const std::string table = trim(line.substr(0, lst + 4));
    const std::string font =
        lst + 5 < line.size() ? trim(line.substr(lst + 5, line.find(',', lst + 5) - (lst + 5))) : std::string();
    std::vector<std::string> entries;
    if (!shell::read_outside_text_lines(table_path(folder, table), entries)) continue;
    for (const std::string& entry : entries) {
      const size_t eq = entry.find('=');
      if (entry.empty() || eq == std::string::npos || eq < 1) continue;
      std::string code = trim(entry.substr(1, eq - 1));
      code.erase(std::remove(code.begin(), code.end(), '*'), code.end());
      const int number = std::atoi(entry.c_str() + eq + 1);
      codes.push_back(code);
      fonts.push_back(font);
      std::string replacement;
      if (number == '<') replacement = "&lt;";
      else if (number > 0) text::append_utf8(replacement, static_cast<char32_t>(number));
      replacements.push_back(replacement);
    }
  }
  return true;
}

int HtmlReplacements::find(std::string_view code) const {
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return -1;
}

std::string cv_proc(std::string_view line, const HtmlReplacements& r, const PlainText& plain) {
  if (line.find(static_cast<char>(kCjkFont)) == std::string_view::npos)
    return plain ? plain(line) : std::string(line);
  const std::string s = text::cvtran(line);
  const size_t n = s.size();
  auto at = [&](size_t i) { return i < n ? static_cast<unsigned char>(s[i]) : 0; };
  std::string out;
  FontSwitch font(out, r.cjk_font);
  // The text between the characters of font 1, converted as one piece.
  std::string pending;
  auto flush = [&] {
    out += plain ? plain(pending) : pending;
    pending.clear();
  };
  for (size_t i = 0; i < n;) {
    if (at(i) == kCjkFont && i + 2 < n) {
      flush();
      if (at(i + 1) > 0xA0) {
        font.to(r.cjk_font);
        // Converted, the code is read with its selector, as the CJK table
        // of font 1 names it.
        out += plain ? plain(s.substr(i, 3)) : s.substr(i + 1, 2);
        i += 3;
        continue;
      }
      // A combination with what follows first, then the character alone.
      const std::string alone = s.substr(i + 1, 2);
      const size_t next = i + 3;
      std::string combination;
      size_t length = 0;
      if (at(next) == kCjkFont && next + 2 < n) {
        combination = alone + s.substr(next + 1, 2);
        length = 6;
      } else if (at(next) == kFontZero && next + 1 < n) {
        combination = alone + s[next + 1];
        length = 5;
      } else if (at(next) > ' ' && at(next) < 0x7F) {
        combination = alone + s[next];
        length = 4;
      }
      int found = length ? r.find(combination) : -1;
      if (found < 0) {
        found = r.find(alone);
        length = 3;
      }
      if (found >= 0) {
        font.to(r.fonts[static_cast<size_t>(found)]);
        out += r.replacements[static_cast<size_t>(found)];
      } else {
        out += '?';
      }
      i += length;
      continue;
    }
    if (pending.empty()) font.close_before_text();
    // The return to font 0 is no character of the page; converted, it
    // tells the font of the bytes after it.
    if (at(i) != kFontZero || plain) pending += s[i];
    ++i;
  }
  flush();
  font.close();
  return out;
}

bool to_html(const ToHtmlArgs& args) {
  if (args.source.empty()) return false;
  const std::string source = xb::rdd::findExisting(xb::rdd::normalisePath(args.source));
  TextLines in;
  // A UTF-8 text is read as the marked-up text it stands for.
  if (!xb::rdd::fileExists(source) || !in.open_internal(source)) {
    tell_user("File " + args.source + " not found!");
    return false;
  }
  std::string target = source;
  shell::path_set_extension(target, ".htm");
  if (shell::ends_with_nocase(source, ".htm") || xb::rdd::sameFile(source, target)) {
    tell_user("File " + args.source + " is a page this conversion made!");
    return false;
  }
  HtmlReplacements replacements;
  replacements.read(convert_folder(args.convert_folder));

  std::string error;
  TargetFile out;
  bool ok = out.create(target, &error) &&
            out.write("<HTML>\r\n<HEAD>\r\n   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=UTF-8\">\r\n</HEAD>\r\n<BODY>\r\n",
                      &error);
  HtmlConverter converter(in, replacements);
  for (long number = 1; ok && !in.at_end(); ++number) {
    if (args.status.isBlock()) xb::evalBlock(args.status, std::vector<xb::Item>{xb::num(number)});
    ok = out.write(converter.line_proc() + "\r\n", &error);
  }
  if (ok && converter.table_open()) ok = out.write("</table>\r\n", &error);
  ok = ok && out.write("</BODY>\r\n</HTML>\r\n", &error) && out.commit(&error);
  if (!ok) {
    tell_user(error);
    return false;
  }
  tell_user(target + " generated.");
  return true;
}

namespace {

// TOHTML(cSource, bStatus) -> NIL
xb::Item fnToHtml(xb::Args& a) {
  if (!a.isString(0) || a.strAt(0).empty()) return run_dialog("LXMPROC_TOHTML_UI").value_or(xb::Item());
  ToHtmlArgs args;
  args.source = std::string(a.strAt(0));
  args.status = a[1];
  to_html(args);
  return {};
}

// CVPROC(cLine), with the tables of the program's convert folder.
xb::Item fnCvProc(xb::Args& a) {
  static const HtmlReplacements replacements = [] {
    HtmlReplacements r;
    r.read(convert_folder());
    return r;
  }();
  return xb::str(cv_proc(a.strAt(0), replacements));
}

}  // namespace

void register_html_functions() {
  static const xb::FuncDef defs[] = {
      {"TOHTML", fnToHtml, xb::kSideEffect},
      {"CVPROC", fnCvProc},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
