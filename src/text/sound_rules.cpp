/*
 * Parses rule-table records into SoundRule values and applies them to words. parse_sound_rules
 * expands class names and splits the from-list and to-list and the contexts, giving one rule per
 * from-item. apply_sound_rules wraps the pressed word in "@" and "#" markers, runs every rule in
 * order over the whole string, then removes the markers. change keeps the rules of the last file
 * read in one static LoadedRules and rereads only on the first call, on reload, or when another
 * file is named.
 */
#include "text/sound_rules.h"

#include <algorithm>

#include "text/area_reader.h"
#include "runtime/core/blanks.h"

namespace lexmere::text {
namespace {

// An empty `from` never matches, so s comes back whole. The search resumes after each hit, so
// replaced text is not rescanned: "aaa", "aa" to "a" gives "aa".
std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t hit; !from.empty() && (hit = s.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(s.substr(at, hit - at));
    out.append(to);
  }
  out.append(s.substr(std::min(at, s.size())));
  return out;
}

// Splits at every comma and trims each piece, keeping empty pieces: "a,,b" gives three items and
// "" gives one empty item.
std::vector<std::string> items(std::string_view list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    const size_t comma = list.find(',', at);
    out.push_back(xb::trimmedSpaces(list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
    if (comma == std::string_view::npos) return out;
    at = comma + 1;
  }
}

// Empty items are dropped, so an empty list means no context, which left_holds and right_holds
// accept.
std::vector<std::string> context_items(std::string_view list) {
  std::vector<std::string> out = items(list);
  std::erase(out, std::string());
  return out;
}

// One matching item suffices. Without left_anywhere the text before the match must end with the
// item.
bool left_holds(std::string_view before, const SoundRule& r) {
  if (r.left.empty()) return true;
  return std::any_of(r.left.begin(), r.left.end(), [&](const std::string& item) {
    return r.left_anywhere ? before.find(item) != std::string_view::npos : before.ends_with(item);
  });
}

bool right_holds(std::string_view after, const SoundRule& r) {
  if (r.right.empty()) return true;
  return std::any_of(r.right.begin(), r.right.end(), [&](const std::string& item) {
    return r.right_anywhere ? after.find(item) != std::string_view::npos : after.starts_with(item);
  });
}

// Requires a non-empty r.from; parse_sound_rules drops empty ones. Contexts are tested on the
// current string, which already holds this pass's earlier replacements. The scan resumes after the
// inserted text, so "a" to "aa" turns "@a#" into "@aa#" without looping. A match whose context
// fails is skipped whole, so overlapping occurrences inside it are not tried.
std::string apply_rule(std::string w, const SoundRule& r) {
  for (size_t at = 0, hit; (hit = w.find(r.from, at)) != std::string::npos;) {
    // Rebuilt on each turn because the replace may reallocate w.
    const std::string_view view = w;
    if (left_holds(view.substr(0, hit), r) && right_holds(view.substr(hit + r.from.size()), r)) {
      w.replace(hit, r.from.size(), r.to);
      at = hit + r.to.size();
    } else {
      at = hit + r.from.size();
    }
  }
  return w;
}

// The rules of the last rule file read.
struct LoadedRules {
  // Separates "never read" from "read, but no rules".
  bool loaded = false;
  std::string file;
  std::vector<SoundRule> rules;
};

LoadedRules& loaded_rules() {
  static LoadedRules r;
  return r;
}

// An empty name gives no rules without opening anything. A table that will not open logs a warning
// and also gives no rules.
std::vector<SoundRule> read_rule_file(const std::string& file) {
  if (file.empty()) return {};
  std::string error;
  std::optional<AreaReader> table = AreaReader::open(file, alias_for(file, "_SYSRULES"), &error);
  if (!table) {
    log_message("WARNING: " + file + ": " + error);
    return {};
  }
  std::vector<int> fields;
  // parse_sound_rules relies on this field order.
  for (const char* name : {"CLASSES", "DEFINITION", "RULES", "CONDITION"}) fields.push_back(table->field_pos(name));
  return parse_sound_rules(table->records(fields));
}

}  // namespace

std::vector<SoundRule> parse_sound_rules(const std::vector<std::vector<std::string>>& records) {
  // A first pass over all records, so a rule may use a class defined in a later record. The name
  // is padded with blanks so it matches only as a whole blank-separated word; the padded
  // definition keeps the replaced text blank-separated.
  std::vector<std::pair<std::string, std::string>> classes;  // " name " and its definition
  for (const std::vector<std::string>& rec : records)
    if (rec.size() >= 2 && !xb::trimmedSpaces(rec[0]).empty())
      classes.emplace_back(" " + xb::trimmedSpaces(rec[0]) + " ", " " + xb::trimmedSpaces(rec[1]) + " ");

  std::vector<SoundRule> rules;
  for (const std::vector<std::string>& rec : records) {
    if (rec.size() < 4 || xb::trimmedSpaces(rec[2]).empty()) continue;
    // The arrow is padded with blanks so a name next to it still matches: "V>b" becomes " V > b ".
    std::string rule = " " + replace_all(xb::trimmedSpaces(rec[2]), ">", " > ") + " ";
    std::string condition = " " + replace_all(xb::trimmedSpaces(rec[3]), ";", " ; ") + " ";
    // Classes are replaced in record order, so a definition holding the name of a later class is
    // expanded again.
    for (const auto& [name, definition] : classes) {
      rule = replace_all(rule, name, definition);
      condition = replace_all(condition, name, definition);
    }
    const size_t arrow = rule.find('>');
    if (arrow == std::string::npos) continue;
    // items trims the padding blanks. Quotes are removed only later, so a quoted blank survives
    // the trim.
    std::vector<std::string> from = items(std::string_view(rule).substr(0, arrow));
    std::vector<std::string> to = items(std::string_view(rule).substr(arrow + 1));

    SoundRule base;
    const size_t semicolon = condition.find(';');
    std::string left = semicolon == std::string::npos ? std::string() : xb::trimmedSpaces(condition.substr(0, semicolon));
    std::string right = xb::trimmedSpaces(semicolon == std::string::npos ? condition : condition.substr(semicolon + 1));
    // The markers are tested after trimming, so a blank before "<" does not hide it.
    if (left.ends_with('<')) {
      base.left_anywhere = true;
      left.pop_back();
    }
    if (right.starts_with('>')) {
      base.right_anywhere = true;
      right.erase(0, 1);
    }
    base.left = context_items(left);
    base.right = context_items(right);

    // items always gives at least one to-item. With from "p,t,k" and to "b,d", p becomes b, t
    // becomes d and k gives no rule; surplus to-items are ignored.
    for (size_t i = 0; i < from.size(); ++i) {
      // A from-item without its to-item is a broken rule: it changes nothing.
      if (to.size() != 1 && i >= to.size()) break;
      SoundRule r = base;
      r.from = from[i];
      r.to = to.size() == 1 ? to[0] : to[i];
      std::erase(r.from, '"');
      std::erase(r.to, '"');
      // An item made only of quotes ends up empty and gives no rule.
      if (!r.from.empty()) rules.push_back(std::move(r));
    }
  }
  return rules;
}

std::string apply_sound_rules(std::string_view word, const std::vector<SoundRule>& rules) {
  // The word "ab cd" becomes "@ab#@cd#". press first merges runs of blanks, so each gap becomes
  // exactly one "#@".
  std::string w = replace_all(press("@" + xb::trimmedSpaces(word) + "#"), " ", "#@");
  for (const SoundRule& r : rules) w = apply_rule(std::move(w), r);
  // Gaps turn back into blanks first; any remaining "#" or "@", including ones the rules wrote or
  // the word held, is then deleted.
  w = replace_all(w, "#@", " ");
  std::erase(w, '#');
  std::erase(w, '@');
  return w;
}

std::string change(std::string_view word, std::optional<std::string> rule_file, bool reload) {
  LoadedRules& lr = loaded_rules();
  // Naming the loaded file again does not reread it. Without a name the previous name stays, so a
  // first call without one reads nothing.
  if (!lr.loaded || reload || (rule_file && *rule_file != lr.file)) {
    lr.file = rule_file.value_or(lr.file);
    lr.rules = read_rule_file(lr.file);
    lr.loaded = true;
  }
  // The word is returned exactly as given, untrimmed.
  if (xb::trimmedSpaces(word).empty() || lr.rules.empty()) return std::string(word);
  return apply_sound_rules(word, lr.rules);
}

// A blank is kept only if the output does not already end with one: "a   - b" gives "a - b", then
// "a \xFF b".
std::string press(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return replace_all(out, "- ", "\xFF ");
}

}  // namespace lexmere::text
