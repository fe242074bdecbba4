/*
 * Counts the meanings that two languages share, in three ways. COIN and MATCHING resolve each
 * language's fields, then walkMeanings groups consecutive records by NUMBER and passes each
 * finished group to a lambda that fills a Tally with zeroes, matches and half matches. conclude
 * turns the tally into the share and sets the last index, and for the Experimental method also the
 * current rate. KOIN pairs the records of two link files by NUMBER, and E_TALLY counts non-blank
 * fields of an etymological file and scales the result by correction factors. Each walk puts the
 * record pointer back where it found it.
 */
#include "compar/match_count.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/dating.h"
#include "compar/file_kinds.h"
#include "compar/filter_note.h"
#include "compar/glotto_settings.h"
#include "compar/stability_list.h"
#include "compar/table_access.h"
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/workarea.h"
#include "text/string_functions.h"

namespace lexmere::compar {

using xb::rdd::WorkArea;

namespace {

// Upper-cases the name and trims spaces at both ends, so " ru " becomes "RU"; an all-blank name
// gives an empty string.
std::string cleanName(std::string_view s) {
  std::string n = xb::upperAscii(s);
  size_t b = n.find_first_not_of(' ');
  size_t e = n.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : n.substr(b, e - b + 1);
}

// The fields of one language in a wordlist.
struct LanguageFields {
  std::string name;
  std::string alias;  // display alias of the language's field
  int word = 0;       // the text field just before <L>NUM
  int num = 0;        // <L>NUM
  int num2 = 0;       // <L>NUM2, 0 when absent
};

// The <L>NUM field is required: without it a runtime error is raised and Break thrown, so the
// caller's count never starts. <L>NUM2 is optional and left as 0 when it is missing.
LanguageFields languageFields(WorkArea& a, std::string_view lang, const char* operation) {
  LanguageFields f;
  f.name = cleanName(lang);
  f.num = fieldPos(a, f.name + "NUM");
  if (!f.num) {
    xb::Item arg = xb::Item::string(f.name);
    xb::errorRT(xb::EG_ARG, 1001, operation, {&arg, 1}, "Argument error: no root-number field for language");
    throw xb::Break{};
  }
  f.word = fieldPos(a, f.name);
  // With no field named after the language itself, the word text is taken from the field just
  // before <L>NUM: NUM at position 7 gives word field 6.
  if (!f.word) f.word = f.num - 1;
  f.num2 = fieldPos(a, f.name + "NUM2");
  // The alias comes from the resolved word field, so it also holds when the word position came
  // from the fallback.
  f.alias = displayAlias(a, a.fieldName(f.word));
  return f;
}

struct Root {
  double root = 0;
  double root2 = 0;
  std::string word;
};

// firstRecord is where halfMatch later reads the group's CONNECT field. The lack flags are set by
// a negative root on any record of the group.
struct Group {
  double number = 0;
  std::string meaning;  // the meaning word without style codes
  uint32_t firstRecord = 0;
  std::vector<Root> roots1, roots2;
  std::vector<std::string> words1, words2;  // for AUTO: the non-empty words
  bool lack1 = false, lack2 = false;
};

// Walks the meaning groups of the wordlist in the current area and hands
// each finished group to finish.
template <class Finish>
void walkMeanings(WorkArea& a, const LanguageFields& l1, const LanguageFields& l2, Finish finish) {
  const GlottoSettings& s = glotto();
  int numberPos = fieldPos(a, "NUMBER"), wordPos = fieldPos(a, "WORD");
  // Rank filtering applies only when the rank limit is below the list length; otherwise every
  // record is checked only against the number limit.
  bool rankFilter = s.rankLimit < s.listLength;
  uint32_t saved = a.recNo();
  uint32_t count = a.recCount();
  std::optional<Group> g;
  for (uint32_t r = 2; r <= count; ++r) {
    a.goTo(r);
    // Records that are not visible are skipped without closing the open group.
    if (!a.recordVisible()) continue;
    std::string word = fieldText(a, wordPos);
    double number = fieldNumber(a, numberPos);
    if (rankFilter && !isRange(word, s.rankLimit)) {
      // The walk ends at the next record whose number is beyond the limit.
      if (r + 1 <= count) {
        a.goTo(r + 1);
        if (fieldNumber(a, numberPos) > s.numberLimit) break;
      }
      continue;
    }
    // Records with a non-positive NUMBER are skipped and do not close the current group.
    if (number <= 0) continue;
    // Groups are runs of consecutive records. If a NUMBER reappears after another number, it
    // starts a second group and is counted again.
    if (!g || number != g->number) {
      if (g) finish(*g);
      g.reset();
      if (number > s.numberLimit) break;
      g = Group{number, text::destyle(word), r, {}, {}, {}, {}, false, false};
    }
    double r1 = fieldNumber(a, l1.num), r2 = fieldNumber(a, l2.num);
    std::string w1 = fieldText(a, l1.word), w2 = fieldText(a, l2.word);
    // A positive root is recorded together with its second root, and a negative one only marks
    // lack. A zero does neither, so a record with root 0 adds only its word.
    if (r1 > 0) g->roots1.push_back({r1, l1.num2 ? fieldNumber(a, l1.num2) : 0, w1});
    if (r1 < 0) g->lack1 = true;
    if (r2 > 0) g->roots2.push_back({r2, l2.num2 ? fieldNumber(a, l2.num2) : 0, w2});
    if (r2 < 0) g->lack2 = true;
    // Non-blank words are collected whatever their root value, because AUTO builds classes from
    // the words alone.
    if (w1.find_first_not_of(' ') != std::string::npos) g->words1.push_back(w1);
    if (w2.find_first_not_of(' ') != std::string::npos) g->words2.push_back(w2);
  }
  if (g) finish(*g);
  a.goTo(saved);
}

// The counts of one walk.
struct Tally {
  // zeroes are a subset of meanings. The weights stay 0 unless the method is Experimental.
  long meanings = 0, zeroes = 0, matches = 0, halfMatches = 0;
  double wholeWeight = 0, zeroWeight = 0, matchedWeight = 0;
};

// The share and, from the weights, the last index and for the Experimental
// method the current rate; nothing, after a message, when no meaning is
// left to compare (a filter that left none is named).
std::optional<double> conclude(WorkArea& a, const Tally& t, const LanguageFields& l1,
                               const LanguageFields& l2) {
  GlottoSettings& s = glotto();
  // Wrong-input groups stay in meanings and are not zeroes, so they count as compared meanings
  // without a match and lower the share.
  long compared = t.meanings - t.zeroes;
  if (compared <= 0) {
    std::string note = filterNote(a);
    showError("No meanings to compare for languages " + l1.name + " and " + l2.name + "!" +
              (note.empty() ? "" : "\n" + note));
    return std::nullopt;
  }
  // A half match counts one half: 40 matches, 3 half matches and 80 compared meanings give (40 +
  // 1.5) / 80 = 0.51875. The result is capped at 1.
  double share = std::min((t.matches + t.halfMatches / 2.0) / compared, 1.0);
  if (s.method == Method::Experimental) {
    double k = s.listLength == kShortList ? 0.0000022 : 0.0000018;
    double counted = t.wholeWeight - t.zeroWeight;
    // The rate drops by k for each unit of list weight not counted. On the short list, 1000
    // uncounted units give 0.05 − 0.0022 = 0.0478.
    s.currentRate = 0.05 - (listWeight() - counted) * k;
    // Matched meanings that carry no weight leave a range index of 0, which
    // the dating refuses.
    s.lastIndex = counted > 0 ? t.matchedWeight / counted : 0;
  } else {
    s.lastIndex = share;
  }
  return share;
}

// A non-positive root is shown as blank in the report cells.
std::string rootText(double v) { return v > 0 ? shortNumber(v) : std::string(); }

// Decides what the wrong-input warning does: Ignore suppresses it for the
// rest of the command (the private DISABLED of the comparative commands,
// or this count when there is none), Retry goes on, Abort and every run
// without windows abandon the command.
void wrongInput(const Group& g, const LanguageFields& l1, const LanguageFields& l2, bool& suppressed) {
  // Returns silently when Ignore was already chosen in this count, or when DISABLED exists and is
  // true.
  if (suppressed || (xb::memvar::exists("DISABLED") && xb::memvar::get("DISABLED").asLogical())) return;
  int answer = showWarning("Wrong input in number " + shortNumber(g.number) + " for languages " + l1.name + " and " +
                               l2.name + "!",
                           xb::Buttons::AbortRetryIgnore);
  // Without a GUI the command is abandoned whatever the answer was. Cancel is treated the same as
  // Abort.
  if (!xb::host().hasGui() || answer == xb::ID_ABORT || answer == xb::ID_CANCEL) throw CountAbandoned{};
  if (answer == xb::ID_IGNORE) {
    suppressed = true;
    // Only an existing DISABLED is set, so the suppression outlasts this count only for a command
    // that declared it.
    if (xb::memvar::exists("DISABLED")) xb::memvar::put("DISABLED", xb::Item::logical(true));
  }
}

// Does nothing unless the item is a code block; the block is called with the single report line.
void report(const xb::Item& block, const std::string& line) {
  if (xb::BlockObj* b = block.asBlock()) {
    xb::Item arg = xb::Item::string(line);
    b->call({&arg, 1});
  }
}

// The word must begin, case-sensitively, with the meaning enclosed in \B and \b. For example,
// meaning "ash" matches a word that starts "\Bash\b".
bool startsWithBold(const std::string& word, const std::string& meaning) {
  std::string bold = "\\B" + meaning + "\\b";
  return word.compare(0, bold.size(), bold) == 0;
}

// A half match: a second root of language 1 offered, through the meanings
// that the group's CONNECT field names, by a second root of language 2.
bool halfMatch(WorkArea& a, const Group& g, const LanguageFields& l1, const LanguageFields& l2,
               const xb::Item& block) {
  int connectPos = fieldPos(a, "CONNECT"), wordPos = fieldPos(a, "WORD");
  // A half match needs the CONNECT field, both NUM2 fields and at least one positive second root
  // in language 1; otherwise the file is not scanned.
  if (!connectPos || !l1.num2 || !l2.num2) return false;
  bool any = std::any_of(g.roots1.begin(), g.roots1.end(), [](const Root& r) { return r.root2 > 0; });
  if (!any) return false;
  uint32_t saved = a.recNo();
  a.goTo(g.firstRecord);
  std::vector<std::string> connected;
  std::string list = fieldText(a, connectPos);
  // Splits CONNECT on ';', trims each piece and drops blank ones, so "fire; ;ash;" gives {"fire",
  // "ash"}. The loop condition lets the last piece after a trailing ';' be checked as well.
  for (size_t start = 0; start <= list.size();) {
    size_t semi = list.find(';', start);
    std::string w = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    size_t b = w.find_first_not_of(' '), e = w.find_last_not_of(' ');
    if (b != std::string::npos) connected.push_back(w.substr(b, e - b + 1));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  struct Offer {
    double root;
    std::string meaning, word;
  };
  std::vector<Offer> offers;
  // Every record of the file is scanned, including record 1 and records that are not visible. A
  // record with a positive language-2 second root gives one offer, for the first connected meaning
  // its word starts with.
  for (uint32_t r = 1, n = a.recCount(); r <= n && !connected.empty(); ++r) {
    a.goTo(r);
    std::string word = fieldText(a, wordPos);
    double second = fieldNumber(a, l2.num2);
    if (second <= 0) continue;
    for (const std::string& c : connected)
      if (startsWithBold(word, c)) {
        offers.push_back({second, c, fieldText(a, l2.word)});
        break;
      }
  }
  a.goTo(saved);
  // Returns at the first equal pair of second roots, so a group gives at most one half match and
  // one report line.
  for (const Root& r1 : g.roots1) {
    if (r1.root2 <= 0) continue;
    for (const Offer& o : offers)
      if (o.root == r1.root2) {
        report(block, l1.alias + " " + g.meaning + " {" + r1.word + "} {U+2248} " + l2.alias + " " + o.meaning +
                          " {" + o.word + "}");
        return true;
      }
  }
  return false;
}

// The first language-1 root found among the language-2 roots.
std::optional<std::pair<const Root*, const Root*>> fullMatch(const Group& g) {
  // Compares first roots only. The returned pointers point into the group's vectors and are valid
  // only while the group lives.
  for (const Root& r1 : g.roots1)
    for (const Root& r2 : g.roots2)
      if (r1.root == r2.root) return std::make_pair(&r1, &r2);
  return std::nullopt;
}

// With no area selected, a runtime error is raised and Break thrown.
WorkArea& wordlistArea(const char* operation) {
  WorkArea* a = currentArea();
  if (!a) {
    xb::errorRT(xb::EG_NOTABLE, 2001, operation, {}, "Workarea not in use");
    throw xb::Break{};
  }
  return *a;
}

// How many comparative commands are running around the counts now.
int commands_around_counts = 0;

}  // namespace

// The counter is what unless_count_abandoned reads to decide whether an abandoned count goes on
// up.
CommandAroundCounts::CommandAroundCounts() { ++commands_around_counts; }
CommandAroundCounts::~CommandAroundCounts() { --commands_around_counts; }

xb::Item unless_count_abandoned(const std::function<xb::Item()>& count, const xb::Item& failure) {
  try {
    return count();
  } catch (const CountAbandoned&) {
    // Inside a comparative command, the abandonment passes through so that the whole command ends.
    if (commands_around_counts > 0) throw;
    return failure;
  }
}

std::optional<double> coin(std::string_view lang1, std::string_view lang2, const xb::Item& reportBlock) {
  WorkArea& a = wordlistArea("COIN");
  LanguageFields l1 = languageFields(a, lang1, "COIN"), l2 = languageFields(a, lang2, "COIN");
  bool experimental = glotto().method == Method::Experimental;
  bool suppressed = false;
  // The filter line reaches the report block before any match line.
  if (reportBlock.isBlock())
    if (std::string note = filterNote(a); !note.empty()) report(reportBlock, note);
  Tally t;
  walkMeanings(a, l1, l2, [&](Group& g) {
    double weight = experimental ? lexWeight(g.meaning) : 0;
    ++t.meanings;
    t.wholeWeight += weight;
    // A group is a zero only when some record lacks data and one side has no roots. A negative
    // root next to roots on both sides still counts as a normal comparison.
    if ((g.lack1 || g.lack2) && (g.roots1.empty() || g.roots2.empty())) {
      ++t.zeroes;
      t.zeroWeight += weight;
      return;
    }
    // One side has roots and the other has neither roots nor a lack mark. This is wrong input: the
    // warning may abandon the count, and otherwise the meaning stays compared and unmatched.
    if (g.roots1.empty() || g.roots2.empty()) {
      wrongInput(g, l1, l2, suppressed);
      return;
    }
    if (auto m = fullMatch(g)) {
      ++t.matches;
      t.matchedWeight += weight;
      report(reportBlock, l1.alias + " " + g.meaning + " {" + m->first->word + "} = " + l2.alias + " " + g.meaning +
                              " {" + m->second->word + "}");
      return;
    }
    // A half match is looked for only after a full match has failed.
    if (halfMatch(a, g, l1, l2, reportBlock)) ++t.halfMatches;
  });
  return conclude(a, t, l1, l2);
}

namespace {

// With AUTO on, the cognate classes of a group: every pair of words that
// STRICTCOMP finds equal gets a new class for both, every word still
// without one a class of its own.
void autoClasses(Group& g, double& nextClass) {
  // Each equal pair gets a fresh class, so a word can carry several classes. nextClass runs on
  // across the groups of one MATCHING call, so class numbers from different groups never coincide.
  // For example, with words1 {a, b} and words2 {c} where a equals c, a and c get class 1 and b
  // gets class 2.
  std::vector<std::vector<double>> c1(g.words1.size()), c2(g.words2.size());
  const xb::Function* strict = xb::Registry::global().find("STRICTCOMP");
  for (size_t i = 0; i < g.words1.size(); ++i)
    for (size_t j = 0; j < g.words2.size(); ++j) {
      xb::Item args[] = {xb::Item::string(g.words1[i]), xb::Item::string(g.words2[j])};
      // Uses the registered STRICTCOMP when the registry has it, and otherwise calls it by name.
      xb::Item same = strict ? xb::callFunction(*strict, args) : xb::callByName("STRICTCOMP", args);
      if (same.asLogical()) {
        c1[i].push_back(nextClass);
        c2[j].push_back(nextClass);
        ++nextClass;
      }
    }
  for (auto& c : c1)
    if (c.empty()) c.push_back(nextClass++);
  for (auto& c : c2)
    if (c.empty()) c.push_back(nextClass++);
  // The root numbers and second roots read from the file are replaced. Under AUTO, a group is a
  // zero exactly when one language has no non-blank word.
  g.roots1.clear();
  g.roots2.clear();
  for (size_t i = 0; i < c1.size(); ++i)
    for (double v : c1[i]) g.roots1.push_back({v, 0, g.words1[i]});
  for (size_t j = 0; j < c2.size(); ++j)
    for (double v : c2[j]) g.roots2.push_back({v, 0, g.words2[j]});
}

// One line of the detailed report: a table row per language, the cell
// marker (byte 20) before every cell.
std::string entryLine(const Group& g, const Root* r1, const Root* r2) {
  // For example, meaning 5 "water" with root 12 in language 1 only gives cell, "5", cell, "water",
  // cell, the word, cell, "12", a space, then two empty cells for language 2.
  const char cell = '\x14';
  std::string line;
  line += cell + shortNumber(g.number) + cell + g.meaning + cell + (r1 ? r1->word : "") + cell +
          (r1 ? rootText(r1->root) : "");
  line += ' ';
  line += cell + (r2 ? r2->word : std::string()) + cell + (r2 ? rootText(r2->root) : "");
  return line;
}

const Root* firstOf(const std::vector<Root>& v) { return v.empty() ? nullptr : &v.front(); }

}  // namespace

xb::Item matching(std::string_view lang1, std::string_view lang2, bool quiet) {
  WorkArea& a = wordlistArea("MATCHING");
  LanguageFields l1 = languageFields(a, lang1, "MATCHING"), l2 = languageFields(a, lang2, "MATCHING");
  bool experimental = glotto().method == Method::Experimental;
  bool automatic = autoOn();
  double nextClass = 1;
  Tally t;
  std::vector<std::string> matched, mismatched, zeroes;
  std::vector<std::string> wrong;
  walkMeanings(a, l1, l2, [&](Group& g) {
    double weight = experimental ? lexWeight(g.meaning) : 0;
    ++t.meanings;
    t.wholeWeight += weight;
    bool zero;
    if (automatic) {
      autoClasses(g, nextClass);
      zero = g.roots1.empty() || g.roots2.empty();
    } else {
      zero = (g.lack1 || g.lack2) && (g.roots1.empty() || g.roots2.empty());
    }
    if (zero) {
      ++t.zeroes;
      t.zeroWeight += weight;
      if (!quiet) zeroes.push_back(entryLine(g, firstOf(g.roots1), firstOf(g.roots2)));
      return;
    }
    // Wrong input is listed by number at the end of the report and shown among the mismatches. It
    // still counts as compared.
    if (g.roots1.empty() || g.roots2.empty()) {
      wrong.push_back(shortNumber(g.number));
      if (!quiet) mismatched.push_back(entryLine(g, firstOf(g.roots1), firstOf(g.roots2)));
      return;
    }
    if (auto m = fullMatch(g)) {
      ++t.matches;
      t.matchedWeight += weight;
      if (!quiet) matched.push_back(entryLine(g, m->first, m->second));
      return;
    }
    if (!quiet) mismatched.push_back(entryLine(g, firstOf(g.roots1), firstOf(g.roots2)));
  });
  std::optional<double> share = conclude(a, t, l1, l2);
  // In quiet mode the result is the share rounded to the set decimals, or NIL after conclude's
  // message.
  if (quiet) return share ? xb::Item::number(*share, xb::sets().decimals) : xb::Item();
  const std::string crlf = "\r\n";
  std::string r = "Languages :" + l1.name + "," + l2.name + crlf;
  if (std::string note = filterNote(a); !note.empty()) r += note + crlf;
  // When conclude failed, its message was already shown and the report prints 0 as the percent.
  r += "Percent :" + shortNumber(share.value_or(0)) + crlf;
  r += "Matches: " + std::to_string(t.matches) + " out of " + std::to_string(t.meanings - t.zeroes) + crlf;
  for (const std::string& l : matched) r += l + crlf;
  r += "Mismatches" + crlf;
  for (const std::string& l : mismatched) r += l + crlf;
  r += "Zeroes :" + std::to_string(t.zeroes) + crlf;
  for (const std::string& l : zeroes) r += l + crlf;
  if (experimental) {
    r += "Range matching index: " + shortNumber(t.matchedWeight) + crlf;
    r += "Whole list index: " + shortNumber(t.wholeWeight) + crlf;
    r += "Zero index: " + shortNumber(t.zeroWeight) + crlf;
  }
  if (!wrong.empty()) {
    r += "Wrong input in numbers ";
    for (size_t i = 0; i < wrong.size(); ++i) r += (i ? ", " : "") + wrong[i];
    r += crlf;
  }
  return xb::Item::string(r);
}

std::optional<double> koin(std::string_view lang1, std::string_view lang2, const xb::Item& areas) {
  KeepSelectedArea keep;
  std::span<xb::Item> n = areas.elements();
  // Only the first two elements are used, as area numbers. A shorter array, or an area that is not
  // in use, raises the error.
  WorkArea* link1 = n.size() >= 2 ? areaAt(static_cast<int>(n[0].asInt())) : nullptr;
  WorkArea* link2 = n.size() >= 2 ? areaAt(static_cast<int>(n[1].asInt())) : nullptr;
  if (!link1 || !link2) {
    xb::errorRT(xb::EG_NOTABLE, 2001, "KOIN", {}, "Workarea not in use");
    throw xb::Break{};
  }
  std::string n1 = cleanName(lang1), n2 = cleanName(lang2);
  int a1Pos = fieldPos(*link1, n1 + "NUM1"), a2Pos = fieldPos(*link1, n1 + "NUM2");
  int b1Pos = fieldPos(*link2, n2 + "NUM1"), b2Pos = fieldPos(*link2, n2 + "NUM2");
  int number1 = fieldPos(*link1, "NUMBER"), number2 = fieldPos(*link2, "NUMBER");
  // The second file's records by NUMBER (the relation of the two files).
  std::map<double, uint32_t> byNumber;
  uint32_t saved1 = link1->recNo(), saved2 = link2->recNo();
  for (uint32_t r = 1, c = link2->recCount(); r <= c; ++r) {
    link2->goTo(r);
    byNumber.emplace(fieldNumber(*link2, number2), r);
  }
  long matches = 0, zeroes = 0;
  // A record of the first file with no counterpart compares against roots 0 and 0, so it can never
  // match.
  for (uint32_t r = 1, c = link1->recCount(); r <= c; ++r) {
    link1->goTo(r);
    double a1 = fieldNumber(*link1, a1Pos), a2 = fieldNumber(*link1, a2Pos), b1 = 0, b2 = 0;
    auto it = byNumber.find(fieldNumber(*link1, number1));
    if (it != byNumber.end()) {
      link2->goTo(it->second);
      b1 = fieldNumber(*link2, b1Pos);
      b2 = fieldNumber(*link2, b2Pos);
    }
    // A negative root on either side makes a zero, even when the other roots agree.
    if (a1 < 0 || b1 < 0) {
      ++zeroes;
    } else if ((a1 != 0 && (a1 == b1 || a1 == b2)) || (a2 != 0 && (a2 == b1 || a2 == b2))) {
      ++matches;
    }
  }
  link1->goTo(saved1);
  link2->goTo(saved2);
  if (zeroes >= 100) {
    showError("No meanings to compare for languages " + n1 + " and " + n2 + "!");
    return std::nullopt;
  }
  // The divisor is 100 minus zeroes whatever the actual record count: 40 matches and 20 zeroes
  // give 40 / 80 = 0.5. KOIN sets the last index only, not the current rate.
  double share = std::min(static_cast<double>(matches) / (100 - zeroes), 1.0);
  glotto().lastIndex = share;
  return share;
}

std::optional<double> etymologicalShare(std::string_view lang1, std::string_view lang2) {
  WorkArea& a = wordlistArea("E_TALLY");
  std::string n1 = cleanName(lang1), n2 = cleanName(lang2);
  // Each language's field is the one whose name is exactly the cleaned language name.
  int p1 = fieldPos(a, n1), p2 = fieldPos(a, n2);
  if (!p1 || !p2) {
    xb::Item arg = xb::Item::string(p1 ? n2 : n1);
    xb::errorRT(xb::EG_ARG, 1001, "E_TALLY", {&arg, 1}, "Argument error: no field for language");
    throw xb::Break{};
  }
  long both = 0, only1 = 0, only2 = 0;
  uint32_t saved = a.recNo();
  for (uint32_t r = 1, c = a.recCount(); r <= c; ++r) {
    a.goTo(r);
    if (!a.recordVisible()) continue;
    // A root is present when the field's text is not blank.
    bool has1 = !fieldText(a, p1).empty() && fieldText(a, p1).find_first_not_of(' ') != std::string::npos;
    bool has2 = !fieldText(a, p2).empty() && fieldText(a, p2).find_first_not_of(' ') != std::string::npos;
    if (has1 && has2) ++both;
    else if (has1) ++only1;
    else if (has2) ++only2;
  }
  a.goTo(saved);
  if (both + only1 + only2 == 0) {
    showError("No roots to compare for languages " + n1 + " and " + n2 + "!");
    return std::nullopt;
  }
  std::optional<double> k1 = correctionFactor(getDating(n1)), k2 = correctionFactor(getDating(n2));
  // When either date gives no correction factor, the function returns nothing and the last index
  // is left as it was.
  if (!k1 || !k2) return std::nullopt;
  // For example, 30 shared roots with 10 in only one language and 10 in only the other give 30 /
  // 50 = 0.6, times both factors.
  double share = static_cast<double>(both) / (both + only1 + only2) * *k1 * *k2;
  glotto().lastIndex = share;
  return share;
}

namespace {

xb::Item shareItem(std::optional<double> v) {
  return v ? xb::Item::number(*v, xb::sets().decimals) : xb::Item();
}

xb::Item fnCoin(xb::Args& a) {
  // An abandoned count yields NIL to the script, unless a comparative command is around it.
  return unless_count_abandoned([&] { return shareItem(coin(a.strAt(0), a.strAt(1), a[2])); }, xb::Item());
}
xb::Item fnMatching(xb::Args& a) { return matching(a.strAt(0), a.strAt(1), a.logAt(2, false)); }
xb::Item fnKoin(xb::Args& a) { return shareItem(koin(a.strAt(0), a.strAt(1), a[2])); }
xb::Item fnETally(xb::Args& a) {
  std::optional<double> s = etymologicalShare(a.strAt(0), a.strAt(1));
  // The same share, or NIL, fills both elements of the returned array.
  return xb::makeArray({shareItem(s), shareItem(s)});
}

}  // namespace

void registerMatchFunctions() {
  static const xb::FuncDef defs[] = {
      {"COIN", fnCoin},
      {"MATCHING", fnMatching},
      {"KOIN", fnKoin},
      {"E_TALLY", fnETally},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
