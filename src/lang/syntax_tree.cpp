/*
 * Reads and rewrites tree strings, whose entries are separated by "|" and end in a blank and a
 * node number "word.reading", a dependent entry starting with "[head]". deleteNode removes a node
 * and its subtree, and sortEntries orders entries by node. sentenceWords and splitClauses prepare
 * a sentence's text, and parseClauses runs a given parser over every clause.
 */
#include "lang/syntax_tree.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "lang/word_filters.h"

namespace lang {

namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string_view entryNumber(std::string_view entry) {
  // The number is whatever follows the last blank; an entry without a blank gives an empty number.
  size_t blank = entry.rfind(' ');
  return blank == std::string_view::npos ? std::string_view() : entry.substr(blank + 1);
}

std::string_view entryHead(std::string_view entry) {
  if (entry.empty() || entry[0] != '[') return {};
  size_t close = entry.find(']');
  return close == std::string_view::npos ? std::string_view() : entry.substr(1, close - 1);
}

NodeNumber parseNodeNumber(std::string_view text) {
  size_t dot = text.find('.');
  // Any part that is not a complete integer gives a default-constructed NodeNumber.
  if (dot == std::string_view::npos) return {};
  NodeNumber n;
  auto w = std::from_chars(text.data(), text.data() + dot, n.word);
  auto r = std::from_chars(text.data() + dot + 1, text.data() + text.size(), n.reading);
  if (w.ec != std::errc() || w.ptr != text.data() + dot || r.ec != std::errc() ||
      r.ptr != text.data() + text.size())
    return {};
  return n;
}

std::string nodeNumberText(NodeNumber n) { return std::to_string(n.word) + "." + std::to_string(n.reading); }

std::string sortEntries(std::string_view list) {
  std::vector<std::string> entries = treeEntries(list);
  // The sort is stable, so entries with equal numbers (unreadable ones included, since they all
  // parse the same) keep their order.
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return parseNodeNumber(entryNumber(a)) < parseNodeNumber(entryNumber(b));
  });
  std::string out;
  for (const std::string& e : entries) out += e + "|";
  return out;
}

std::vector<std::string> treeEntries(std::string_view tree) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t bar; (bar = tree.find('|', start)) != std::string_view::npos; start = bar + 1)
    out.emplace_back(tree.substr(start, bar - start));
  // Text after the last "|" still counts as an entry; an empty tree gives none.
  if (start < tree.size()) out.emplace_back(tree.substr(start));
  return out;
}

std::string deleteNode(std::string_view id, std::string_view tree) {
  std::vector<std::string> entries = treeEntries(tree);
  std::set<std::string, std::less<>> removed;
  for (const std::string& e : entries)
    if (entryNumber(e) == id) removed.emplace(id);
  // An id that no entry carries leaves the tree exactly as it was.
  if (removed.empty()) return std::string(tree);
  // Heads come before or after their dependents, so sweep until nothing
  // more falls away.
  for (bool grew = true; grew;) {
    grew = false;
    for (const std::string& e : entries) {
      std::string_view head = entryHead(e);
      if (!head.empty() && removed.count(head) && removed.emplace(entryNumber(e)).second) grew = true;
    }
  }
  std::string out;
  for (const std::string& e : entries) {
    if (removed.count(entryNumber(e))) continue;
    out += e;
    out += '|';
  }
  // The result ends each kept entry with "|", even when the input's last entry had none.
  return out;
}

std::vector<std::string> sentenceWords(std::string_view text) {
  // "кое-" in the legacy code page.
  static constexpr std::string_view kKoe = "\xAA\xAE\xA5-";
  std::string rest(text);
  // The added blank makes sure the last token ends in a blank like all the others.
  rest += ' ';
  std::vector<std::string> words;
  // The next blank-separated token of rest, which loses it and its blank.
  auto nextToken = [&rest]() {
    size_t blank = rest.find(' ');
    std::string token = rest.substr(0, blank);
    rest.erase(0, blank == std::string::npos ? rest.size() : blank + 1);
    return token;
  };
  while (!rest.empty()) {
    std::string token = nextToken();
    if (token.starts_with(kKoe) && token.size() > kKoe.size()) {
      // The text after "кое-" goes back to the front as the next token and the hyphen is dropped,
      // so "кое-что" gives "кое" and then "что".
      rest.insert(0, token.substr(kKoe.size()) + ' ');
      token.resize(kKoe.size() - 1);
    } else if (size_t br = token.find("\r\n"); br != std::string::npos) {
      rest.insert(0, token.substr(br + 2) + ' ');
      token.resize(br);
      // A word split by a hyphen at a line break is joined with the next non-empty token: "пере-"
      // plus "ход" gives "переход".
      if (!token.empty() && token.back() == '-') {
        token.pop_back();
        // Blank lines between the halves are no words of their own.
        std::string next;
        while (next.empty() && !rest.empty()) next = nextToken();
        token += next;
      }
    }
    std::string word = letterize(token);
    // Tokens without letters produce no word.
    if (word.empty()) continue;
    if (static_cast<unsigned char>(word[0]) >= 0x80) word = russianFilter(word);
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> splitClauses(std::string_view text) {
  // Only one final "?", "!" or "." is dropped.
  if (!text.empty() && (text.back() == '?' || text.back() == '!' || text.back() == '.'))
    text.remove_suffix(1);
  std::vector<std::string> clauses;
  size_t start = 0;
  // Running to i equal to the size ends the last clause. "Он пришёл, и ушёл." gives "Он пришёл"
  // and "и ушёл"; a hyphen also ends a clause.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && std::string_view(",()-\"").find(text[i]) == std::string_view::npos)
      continue;
    std::string_view clause = trim(text.substr(start, i - start));
    if (!clause.empty()) clauses.emplace_back(clause);
    start = i + 1;
  }
  return clauses;
}

std::string parseClauses(std::string_view text, long mode, const ClauseParser& parse) {
  std::string out;
  for (const std::string& clause : splitClauses(text)) {
    // The parser is asked for variants 1, 2, … of a clause until it answers with an empty tree;
    // each tree is followed by CRLF.
    for (long n = 1;; ++n) {
      std::string tree = parse(clause, n);
      if (tree.empty()) break;
      out += tree;
      out += "\r\n";
    }
  }
  // A mode other than 0 gives an empty string, but only after every clause has been parsed.
  return mode == 0 ? out : std::string();
}

}  // namespace lang
