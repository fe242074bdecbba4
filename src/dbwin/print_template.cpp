/*
 * Expands record templates for the current record of the current work area. Expander::run copies
 * text, passing escapes through and handing each closed "[" to form, which reads an optional kind
 * character and a name and then prints a field, the record number, a period fix, a linked record,
 * or a conditional body expanded by run again. Field values go through printedField and
 * printedText, which trim them, map line ends, close open style codes and move their notes into
 * the PrintExpansion so footnote numbers run on. [@...] can read ahead through a group and report
 * consumed records, while [/...] expands a linked record one level deeper.
 */
#include "dbwin/print_template.h"

#include <algorithm>

#include "db/assist_support.h"
#include "db/field_ref.h"
#include "db/table_metadata.h"
#include "db/table_use.h"
#include "dbwin/link_resolver.h"
#include "dbwin/print_layout.h"
#include "dbwin/script_calls.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/paths.h"
#include "text/lxm_notes.h"
#include "text/value_text.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

constexpr std::string_view kStyleCodes = "BCHILUX";

// "*" counts as a name character so that forms such as [?*_NOTES:...] can carry a wildcard.
bool nameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '*';
}

// Where the "]" that closes a text starting at `from` stands, brackets
// nesting and escaped pairs stepped over; npos when none does.
size_t closingBracket(std::string_view t, size_t from) {
  // A backslash skips the next character, so "\]" never closes, and each inner "[" must be matched
  // before a "]" at depth 0 counts. In "a[b]c]" the answer is the last "]".
  int depth = 0;
  for (size_t i = from; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '[') {
      ++depth;
    } else if (t[i] == ']') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string_view::npos;
}

// A nil value, which an unknown field gives, counts as empty without calling EMPTY.
bool emptyValue(const Item& v) { return v.isNil() || call("EMPTY", {v}).asLogical(); }

// Upper case for letters, style codes left alone.
std::string upperText(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    // The letter after a backslash is a style code and keeps its case, so "\iabc" becomes "\iABC".
    if (out[i] == '\\') {
      ++i;
    } else if (out[i] >= 'a' && out[i] <= 'z') {
      out[i] = static_cast<char>(out[i] - 32);
    }
  }
  return out;
}

// A field's main text as printed (see the header).
std::string printedText(std::string s, bool nested, bool upper, bool hyphen) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  if (s.empty()) return hyphen ? "---" : "";
  if (upper) s = upperText(s);
  const std::string paragraph = nested ? "\n " : "\x12\x09\x09";
  const std::string forced = nested ? "\n " : "\x12\x09";
  std::string out;
  std::string open;  // style codes on, in the order they were switched on
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      char code = s[i + 1];
      // A capital code opens its style once, and its lowercase code closes it. Example: "\B\Ix"
      // leaves "BI" open, so "\i\b" is appended at the end, innermost first.
      if (kStyleCodes.find(code) != std::string_view::npos) {
        if (open.find(code) == std::string::npos) open += code;
      } else if (code >= 'a' && code <= 'z' && kStyleCodes.find(static_cast<char>(code - 32)) != std::string_view::npos) {
        size_t at = open.find(static_cast<char>(code - 32));
        if (at != std::string::npos) open.erase(at, 1);
      }
      out += c;
      out += code;
      ++i;
    } else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      out += paragraph;
    } else if (c == '\x15') {
      out += forced;
    } else {
      out += c;
    }
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    out += '\\';
    out += static_cast<char>(*it + 32);
  }
  return out;
}

// The match is case-sensitive, and "*" matches any run, the empty one included, tried at every
// length; filled upper-cases its pattern before comparing it with field names.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t k = 0; k <= name.size(); ++k)
      if (wildcardMatch(pattern.substr(1), name.substr(k))) return true;
    return false;
  }
  return !name.empty() && pattern[0] == name[0] && wildcardMatch(pattern.substr(1), name.substr(1));
}

class Expander {
 public:
  Expander(PrintExpansion& ctx, WorkArea& w) : ctx_(ctx), w_(w) {}

  void run(std::string_view t, std::string& out, bool lookAhead) {
    for (size_t i = 0; i < t.size();) {
      char c = t[i];
      if (c == '\\' && i + 1 < t.size()) {
        // Escaped brackets lose their backslash here; any other escape, style codes included,
        // stays as a pair for printedText and the RTF conversion.
        if (t[i + 1] == '[' || t[i + 1] == ']')
          out += t[i + 1];
        else
          out.append(t.substr(i, 2));
        i += 2;
        continue;
      }
      if (c != '[') {
        out += c;
        ++i;
        continue;
      }
      // An unclosed "[" is copied with the rest of the text, and expansion of this text stops.
      if (closingBracket(t, i + 1) == std::string_view::npos) {
        out.append(t.substr(i));
        return;
      }
      i = form(t, i, out, lookAhead);
    }
  }

 private:
  Item value(const std::string& name) {
    int pos = db::field_position_of_name(w_, name);
    // Position 0 means there is no such field, and the nil Item then counts as empty.
    return pos ? w_.getValue(pos) : Item();
  }

  bool filled(const std::string& name) {
    // Without "*" one field decides; with it, any matching field that is not empty makes the form
    // print.
    if (name.find('*') == std::string::npos) return !emptyValue(value(name));
    std::string pattern = xb::upperAscii(name);
    for (int pos = 1; pos <= w_.fieldCount(); ++pos)
      if (wildcardMatch(pattern, w_.fields()[pos - 1].name) && !emptyValue(w_.getValue(pos))) return true;
    return false;
  }

  // One bracketed form starting at t[i]; answers where the text goes on.
  size_t form(std::string_view t, size_t i, std::string& out, bool lookAhead) {
    size_t j = i + 1;
    char kind = 0;
    if (j < t.size() && std::string_view("?@/^-#.").find(t[j]) != std::string_view::npos) kind = t[j++];
    bool upper = kind == '^', hyphen = kind == '-';
    std::string name;
    // A "^" or "-" inside a name is skipped, so "[A-B]" reads field AB.
    for (; j < t.size() && (nameChar(t[j]) || t[j] == '^' || t[j] == '-'); ++j)
      if (nameChar(t[j])) name += t[j];
    // For [#] or [NAME] this consumes the "]"; for [?NAME:...] it consumes the ":", so j is where
    // the body starts.
    if (j < t.size()) ++j;  // ":" or "]"
    switch (kind) {
      case '#':
        out += std::to_string(w_.recNo());
        return j;
      case '.': {
        // Only the last non-blank character is looked at: "x, " becomes "x. ".
        size_t k = out.find_last_not_of(' ');
        if (k != std::string::npos && (out[k] == ';' || out[k] == ',')) out[k] = '.';
        return j;
      }
      case '/':
        linked(name, out);
        return j;
      case '?':
      case '@': {
        size_t close = closingBracket(t, j);
        if (close == std::string_view::npos) {
          out.append(t.substr(i));
          return t.size();
        }
        std::string_view body = t.substr(j, close - j);
        if (filled(name)) run(body, out, lookAhead);
        // Repeats happen only at the outer level, because repeatForGroup expands its bodies with
        // lookAhead false, so an [@...] inside them prints once.
        if (kind == '@' && lookAhead) repeatForGroup(name, body, out);
        return close + 1;
      }
      default:
        if (!name.empty()) out += printedField(value(name), upper, hyphen);
        return j;
    }
  }

  // A field's text as printed, its notes taken into the expansion's list.
  std::string printedField(const Item& value, bool upper, bool hyphen) {
    std::string s = value.isString() ? value.asString() : text::to_text(value).asString();
    const text::lxm_notes notes = text::lxm_split_notes(s, false);
    // With notes, only the main text before notes.start is printed, the bodies join ctx_.notes,
    // and the footnote numbers are renumbered from first. Example: a note_base of 3 with two notes
    // already kept gives a first of 5.
    if (notes.bodies.empty()) return printedText(std::move(s), ctx_.nested, upper, hyphen);
    const size_t first = ctx_.note_base + ctx_.notes.size();
    ctx_.notes.insert(ctx_.notes.end(), notes.bodies.begin(), notes.bodies.end());
    return text::lxm_renumber_footnotes(printedText(s.substr(0, notes.start), ctx_.nested, upper, hyphen),
                                        notes.bodies.size(), first);
  }

  // The following records with the same grouping values: the text again for
  // each, after " / "; they are consumed.
  void repeatForGroup(const std::string& name, std::string_view body, std::string& out) {
    // With no grouping fields or at end of file, the form has printed once, like [?...].
    if (ctx_.group_by.empty() || w_.eof()) return;
    uint32_t record = w_.recNo();
    std::vector<Item> keys;
    for (const std::string& g : ctx_.group_by) keys.push_back(value(g));
    // Values are compared as text, so two keys are equal when they print the same.
    auto sameGroup = [&] {
      for (size_t k = 0; k < keys.size(); ++k)
        if (text::to_text(value(ctx_.group_by[k])).asString() != text::to_text(keys[k]).asString()) return false;
      return true;
    };
    for (w_.skip(1); !w_.eof() && sameGroup(); w_.skip(1)) {
      if (filled(name)) {
        out += " / ";
        run(body, out, false);
      }
      // Every record of the group is marked consumed, even one whose field is empty and printed
      // nothing.
      ctx_.consumed_through = std::max<long>(ctx_.consumed_through, static_cast<long>(w_.recNo()));
    }
    // The area returns to the record being printed; the caller moves past the consumed records.
    w_.goTo(record);
  }

  void linked(const std::string& name, std::string& out) {
    // The depth limit stops chains of links at kMaxLinkDepth levels.
    if (ctx_.depth >= kMaxLinkDepth) return;
    AreaTable& areas = AreaTable::global();
    int area = areas.current();
    // The link area is closed afterwards only when lx_link opened it, and the caller's area is
    // then selected again.
    bool linkAreaWasOpen = areas.at(kLinkArea) != nullptr;
    std::string table = db::current_table_name();
    LinkQuery q;
    q.field = name;
    q.lookup = xb::str(kPrintLookup);
    LinkAnswer link = lx_link(q);
    if (!linkAreaWasOpen && areas.at(kLinkArea)) areas.close(kLinkArea);
    areas.select(area);
    if (link.target.empty() || link.record <= 0) return;
    // A target that is already being expanded around this record, this table included, is skipped,
    // so a link back into one of those tables cannot recurse.
    std::vector<std::string> open = ctx_.open_tables;
    open.push_back(table);
    for (const std::string& t : open)
      if (shell::path_same_table(t, link.target)) return;
    std::string tmpl = prt2fs(link.target);
    db::assist::CommandArea target(link.target);
    if (!target.ok()) return;
    target.area().goTo(static_cast<uint32_t>(link.record));
    if (target.area().eof()) return;
    PrintExpansion inner;
    inner.nested = true;
    inner.depth = ctx_.depth + 1;
    inner.open_tables = open;
    // The inner expansion's notes are numbered on after this one's and appended here, so the
    // caller receives all of them.
    inner.note_base = ctx_.note_base + ctx_.notes.size();
    out += print_expand_template(tmpl, inner);
    ctx_.notes.insert(ctx_.notes.end(), inner.notes.begin(), inner.notes.end());
  }

  PrintExpansion& ctx_;
  WorkArea& w_;
};

}  // namespace

std::string print_expand_template(const std::string& tmpl, PrintExpansion& ctx) {
  WorkArea* w = AreaTable::global().currentArea();
  if (!w) return {};
  std::string out;
  Expander(ctx, *w).run(tmpl, out, true);
  return out;
}

std::vector<std::string> print_group_fields() {
  std::vector<std::string> fields;
  // Names may be separated by any number of blanks: "LANG  ROOT" gives LANG and ROOT, and an empty
  // text gives no names.
  std::string text = text_of(db::inf_read("", xb::str("html_template_group_by")));
  for (size_t p = 0; p < text.size();) {
    size_t b = text.find_first_not_of(' ', p);
    if (b == std::string::npos) break;
    size_t e = text.find(' ', b);
    fields.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    p = e == std::string::npos ? text.size() : e;
  }
  return fields;
}

}  // namespace lexmere::dbwin
