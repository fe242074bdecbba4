/*
 * Decides whether English glosses share a sense class by looking their words up in the thesaurus.
 * A gloss loses apostrophes and bracketed comments, is split into parts at ":", ";", "," and sense
 * digits, and each part gives lookups: a verb's first word, or the words left after stop words
 * plus the whole part. senseOf sends each lookup through englishForms and thesaurusClasses, whose
 * records are ";" lists of classes, and then unites or intersects the classes of the parts. In
 * check mode it tests them against classes cached in the file-wide State. glossesCompatible fills
 * that cache from the second gloss, refilling it only when that gloss changes. State also keeps
 * the lax flag and the last explanation, which setExplanation copies to WHY.
 */
#include "lang/gloss_senses.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "lang/english_forms.h"
#include "lang/table_calls.h"
#include "lang/thesaurus.h"
#include "runtime/core/memvar.h"

namespace lang {

namespace {

// cutGloss keeps at most this many bytes, then cuts back to the last blank.
constexpr size_t kGlossCut = 50;

// The first match wins and the loop stops there, so "a k. of " and "a kind of " must come before
// "a ".
constexpr std::array<std::string_view, 6> kLeadingPhrases = {"to ", "a k. of ", "some ", "a kind of ", "a ", "an "};
// Stop words are dropped from parts of several words, but the last word is always kept.
constexpr std::array<std::string_view, 24> kStopWords = {
    "to", "a",  "an",  "and", "as",    "the",    "that",   "which", "is",     "be",     "k.",     "of",
    "on", "in", "for", "with", "small", "little", "large", "big",   "person", "thing", "part", "name"};
// A part that starts with one of these is not a verb part: "to be big" is looked up as the words
// "big" and "be big".
constexpr std::array<std::string_view, 5> kVerbPhrases = {"to be ", "to become ", "to get ", "to make ", "to grow "};

// cachedClasses holds the union classes of cachedGloss, the cut second gloss of the last lax
// comparison; why holds the last explanation.
struct State {
  bool lax = true;
  bool cached = false;
  std::string cachedGloss;
  std::vector<std::string> cachedClasses;
  std::string why;
};

// A function-local static, so there is one State for the whole program, created on first use.
State& state() {
  static State s;
  return s;
}

// The search resumes after the inserted text, so a replacement that contains `from` cannot loop.
// It is a single pass: ";;;" only becomes ";;".
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

// Trims only blanks; a string of nothing but blanks gives "".
std::string trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// Splits on blanks only; runs of blanks give no empty words.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t start = s.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    size_t end = s.find(' ', start);
    if (end == std::string_view::npos) end = s.size();
    out.emplace_back(s.substr(start, end - start));
    at = end;
  }
  return out;
}

std::string join(const std::vector<std::string>& items, std::string_view between) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += between;
    out += items[i];
  }
  return out;
}

// The classes of a ";"-terminated list.
std::vector<std::string> classList(std::string_view list) {
  // Each piece is trimmed and empty pieces are dropped, so "a; ;b;" gives {a, b}; duplicates are
  // kept.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string_view::npos) end = list.size();
    std::string c = trim(list.substr(at, end - at));
    if (!c.empty()) out.push_back(c);
    at = end + 1;
  }
  return out;
}

// The cast to unsigned char keeps bytes above 127 out of toupper as negative values; letters are
// changed byte by byte.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Apostrophes go; so do parenthesised comments, word by word.
std::string withoutComments(std::string_view gloss) {
  // All apostrophes are removed first, including those inside words.
  std::string text(gloss);
  text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
  // With no brackets the text comes back with its spacing unchanged; otherwise it is rebuilt from
  // words joined by single blanks.
  if (text.find_first_of("()") == std::string::npos) return text;
  std::vector<std::string> kept;
  bool inComment = false;
  for (std::string w : words(text)) {
    // Inside a comment, or on a word that opens one, the text after ")" survives, so "(x)y" keeps
    // "y". A word with no ")" keeps the comment open: "(very big) dog" keeps only "dog".
    if (inComment || w.front() == '(') {
      size_t close = w.find(')');
      inComment = close == std::string::npos;
      if (inComment) continue;
      w.erase(0, close + 1);
      if (w.empty()) continue;
    } else if (w.back() == ')') {
      continue;
    }
    // Drops a ";" left at the start of a word, as in "(x);y", which keeps "y".
    if (w.front() == ';') w.erase(0, 1);
    if (!w.empty()) kept.push_back(w);
  }
  return join(kept, " ");
}

// Sense numbers ("1.", "2:") removed; the parts are what ";" and "," divide.
std::vector<std::string> glossParts(std::string text) {
  // Worked through: "1: run 2: walk" becomes "1; run 2; walk", then ";; run ;; walk" after the
  // digit pass, "; run;walk" after the merges, and finally the parts {run, walk}.
  replaceAll(text, ":", ";");
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // Any digit 1-9 followed by a blank or ";" becomes a divider, wherever it stands in the text.
    if (text[i] >= '1' && text[i] <= '9' && (text[i + 1] == ' ' || text[i + 1] == ';')) text[i] = ';';
  }
  replaceAll(text, ";;", ";");
  replaceAll(text, " ; ", ";");
  if (!text.empty() && text.front() == ';') text.erase(0, 1);
  text = trim(text);
  replaceAll(text, ",", ";");
  replaceAll(text, ";;", ";");
  replaceAll(text, "; ;", ";");
  std::vector<std::string> parts;
  size_t at = 0;
  // The `<=` lets the text after the last ";" count as a part; trimmed empty parts are dropped.
  while (at <= text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string part = trim(std::string_view(text).substr(at, end - at));
    if (!part.empty()) parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

// One thesaurus query: the text and whether to search it as a verb.
struct Lookup {
  std::string text;
  bool verb;
};

// What one part looks up: a verb part only its first word, as a verb;
// other parts each word left after the stop words, and a part of several
// words also as a whole (before the stop words went).
std::vector<Lookup> partLookups(std::string part) {
  // Lowercased first so the phrase and stop-word tables match.
  part = lower(part);
  // Verbness is decided on the whole part, before "to " is stripped below.
  bool verb = part.starts_with("to ") &&
              std::none_of(kVerbPhrases.begin(), kVerbPhrases.end(), [&](auto p) { return part.starts_with(p); });
  std::vector<std::string> ws = words(part);
  std::string whole;
  if (ws.size() > 1) {
    for (auto phrase : kLeadingPhrases) {
      if (part.starts_with(phrase)) {
        part = trim(std::string_view(part).substr(phrase.size()));
        break;
      }
    }
    ws = words(part);
    if (ws.size() > 1) {
      // Example: "to be big" is left as "be big"; "be" is a stop word and goes, "big" stays as the
      // last word, and the whole "be big" is added after it.
      whole = part;
      std::vector<std::string> kept;
      for (size_t i = 0; i < ws.size(); ++i) {
        bool stop = std::find(kStopWords.begin(), kStopWords.end(), ws[i]) != kStopWords.end();
        if (!stop || i + 1 == ws.size()) kept.push_back(ws[i]);
      }
      ws = kept;
    }
  }
  std::vector<Lookup> out;
  if (ws.empty()) return out;
  // Example: "to run fast" is a verb part and looks up only "run", as a verb.
  if (verb) return {{ws.front(), true}};
  for (const auto& w : ws) out.push_back({w, false});
  if (!whole.empty() && std::none_of(out.begin(), out.end(), [&](const Lookup& l) { return l.text == whole; }))
    out.push_back({whole, false});
  return out;
}

// The record's classes joined by blanks, without their ";", with the matched class uppercased.
// Trimmed pieces are compared, so "x;y;" with match "y" gives "x Y ".
std::string highlighted(std::string_view list, const std::string& match) {
  std::string out;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(';', at);
    std::string c(list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    out += trim(c) == match ? upper(c) : c;
    if (end == std::string_view::npos) break;
    out += ' ';
    at = end + 1;
  }
  return out;
}

// Keeps first-seen order and drops repeats.
void addUnique(std::vector<std::string>& to, const std::string& c) {
  if (std::find(to.begin(), to.end(), c) == to.end()) to.push_back(c);
}

// Each class is followed by ";"; no classes gives "".
std::string terminated(const std::vector<std::string>& classes) {
  std::string out;
  for (const auto& c : classes) out += c + ";";
  return out;
}

// The search of the gloss's classes. Check mode stops at the first record
// with a cached class and answers through `matched`.
std::string senseOf(std::string_view gloss, SenseMode mode, bool check, bool explain, bool* matched) {
  std::string text = withoutComments(gloss);
  KeepSelectedArea keep;
  // When no thesaurus is selected every lookup is skipped, so each part finds nothing and the
  // result is "".
  bool open = selectThesaurus();
  std::vector<std::vector<std::string>> partClasses;
  for (const std::string& part : glossParts(text)) {
    std::vector<std::string> found;
    for (const Lookup& l : partLookups(part)) {
      if (!open) continue;
      for (const std::string& form : englishForms(l.text)) {
        for (const std::string& record : thesaurusClasses(form, l.verb)) {
          for (const std::string& c : classList(record)) {
            // Check mode does not collect classes; it stops at the first class also in the cache,
            // which the caller fills first.
            if (check) {
              const auto& cached = state().cachedClasses;
              if (std::find(cached.begin(), cached.end(), c) == cached.end()) continue;
              if (explain) {
                std::vector<std::string> b;
                // The cached classes, with the matched one uppercased, make up the B line of the
                // explanation.
                for (const auto& k : cached) b.push_back(k == c ? upper(k) : k);
                setExplanation("A (" + std::string(gloss) + "): " + highlighted(record, c) + "\r\nB (" +
                               state().cachedGloss + "): " + join(b, " "));
              }
              *matched = true;
              return {};
            }
            addUnique(found, c);
          }
        }
      }
    }
    partClasses.push_back(std::move(found));
  }
  // No record of any part had a cached class.
  if (check) {
    *matched = false;
    return {};
  }
  std::vector<std::string> result;
  // With one part the union and the intersection are the same.
  if (mode == SenseMode::Union || partClasses.size() <= 1) {
    for (const auto& part : partClasses)
      for (const auto& c : part) addUnique(result, c);
  } else {
    // Example: parts {A,B}, {B,C}, {B} give "B;". A part that found no classes empties the result.
    for (const auto& c : partClasses.front()) {
      bool everywhere = std::all_of(partClasses.begin() + 1, partClasses.end(), [&](const auto& other) {
        return std::find(other.begin(), other.end(), c) != other.end();
      });
      if (everywhere) addUnique(result, c);
    }
  }
  std::string classes = terminated(result);
  // The explanation is set even when the result is "".
  setExplanation(classes);
  return classes;
}

// Example: a 60-byte gloss with its last blank at 47 within the first 50 bytes keeps 47 bytes.
// With no blank there it keeps 50.
std::string cutGloss(std::string_view gloss) {
  std::string g(gloss);
  if (g.size() > kGlossCut) {
    g.resize(kGlossCut);
    size_t blank = g.rfind(' ');
    if (blank != std::string::npos) g.resize(blank);
  }
  return g;
}

}  // namespace

std::string glossClasses(std::string_view gloss, SenseMode mode) { return senseOf(gloss, mode, false, false, nullptr); }

// The SenseMode passed is not used in check mode. The answer depends on the cache as
// glossesCompatible last left it.
bool glossSharesCachedClass(std::string_view gloss, bool explain) {
  bool matched = false;
  senseOf(gloss, SenseMode::Intersection, true, explain, &matched);
  return matched;
}

bool glossesCompatible(std::string_view gloss1, std::string_view gloss2, bool explain) {
  std::string g1 = cutGloss(gloss1), g2 = cutGloss(gloss2);
  // A gloss that is blank after cutting is never compatible.
  if (trim(g1).empty() || trim(g2).empty()) return false;
  State& s = state();
  // Strict mode joins the glosses into one, so classes of g2's first part must appear in every
  // other part of both glosses.
  if (!s.lax) return !glossClasses(g2 + ";" + g1, SenseMode::Intersection).empty();
  // The second gloss is looked up again only when it differs from the cached one, so repeated
  // tests against one second gloss reuse its classes.
  if (!s.cached || s.cachedGloss != g2) {
    s.cachedClasses = classList(glossClasses(g2, SenseMode::Union));
    s.cachedGloss = g2;
    s.cached = true;
  }
  return glossSharesCachedClass(g1, explain);
}

bool commonClasses(std::string_view gloss1, std::string_view gloss2, bool intersect, std::string& classes) {
  // The glosses are not cut here, unlike glossesCompatible.
  if (trim(gloss1).empty() || trim(gloss2).empty()) return false;
  if (!intersect) {
    classes = glossClasses(std::string(gloss2) + ";" + std::string(gloss1), SenseMode::Intersection);
    return true;
  }
  // Each glossClasses call sets the explanation, so it ends up holding gloss2's classes, not the
  // shared ones.
  std::vector<std::string> first = classList(glossClasses(gloss1, SenseMode::Union));
  std::vector<std::string> shared;
  // Shared classes follow gloss2's order.
  for (const auto& c : classList(glossClasses(gloss2, SenseMode::Union))) {
    if (std::find(first.begin(), first.end(), c) != first.end()) addUnique(shared, c);
  }
  classes = terminated(shared);
  return true;
}

bool laxMode() { return state().lax; }

bool setLax(bool lax) {
  bool former = state().lax;
  state().lax = lax;
  return former;
}

const std::string& explanation() { return state().why; }

void setExplanation(std::string text) {
  // The text is copied into WHY before it is moved into the state; if WHY does not exist, only the
  // state is updated.
  if (xb::MemvarObj* why = xb::memvar::find("WHY")) why->value = xb::Item::string(text);
  state().why = std::move(text);
}

}  // namespace lang
