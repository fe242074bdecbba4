/*
 * Turns GRAMMAR_STAGE answers into report text made of lines whose cells each start with byte
 * 0x14, with style codes such as \B and \b around titles. reportText dispatches on the answer's
 * first bytes; a '{' entry followed by a legacy byte goes to formatEntry, which reads every
 * analysis up to '}', writes their descriptions, then pairs each with one paradigm line after the
 * brace. A paradigm line is a verb line starting "Inf. ", split into voice groups by readVerbLine,
 * or a case line read by parseCaseTable into a CaseTable of labelled rows and four columns
 * (masculine, feminine, neuter, plural) with running widths. ColumnScale::tableHead writes the
 * stops line and head line above every table.
 */
#include "lang/morpho_report.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lang/letter_tests.h"
#include "text/string_functions.h"

namespace lang {

namespace {

using letters::trimmed;

// The byte that opens each cell of a table line, in heads as in rows.
constexpr char kCell = '\x14';
constexpr LegacyView kCrLf = "\r\n";

// Indexed by the row numbers readCode gives: 0 N, 1 G, 2 G2, 3 D, 4 A, 5 A inanimate, 6 A animate,
// 7 I, 8 L, 9 L2, 10 S.
constexpr const char* kRowLabels[11] = {"Nominative",   "Genitive", "Genitive 2", "Dative",     "Accusative",
                                        "Accusative inanimate",     "Accusative animate",       "Instrumental",
                                        "Locative",     "Locative 2", "Short form"};

// A table row is a line of cells, each starting with the mark.
LegacyText cell(LegacyView s) { return kCell + LegacyText(s); }
// A zero or negative count gives an empty text, so callers may pass a difference that fell below
// zero.
LegacyText blanks(long n) { return LegacyText(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

// A form list: the text up to ";" (consumed), blanks after it skipped.
LegacyView formList(LegacyView s, size_t& at) {
  // Without a ';' the list runs to the end and at stops at s.size(). Example: s = "а; б", at = 0
  // gives list "а" and leaves at on "б" (offset 3), past the ';' and the blank.
  size_t end = std::min(s.find(';', at), s.size());
  LegacyView list = trimmed(s.substr(at, end - at));
  at = std::min(end + 1, s.size());
  while (at < s.size() && s[at] == ' ') ++at;
  return list;
}

// The forms of a list: alternatives joined by "//".
std::vector<LegacyView> formsOf(LegacyView list) {
  std::vector<LegacyView> out;
  // Letting p reach size() handles an empty list, and p = e + 2 past the end stops the loop.
  // Example: "а // б" yields "а" and "б"; empty pieces, as in "а ////", are dropped.
  for (size_t p = 0; p <= list.size();) {
    size_t e = std::min(list.find("//", p), list.size());
    LegacyView f = trimmed(list.substr(p, e - p));
    if (!f.empty()) out.push_back(f);
    p = e + 2;
  }
  return out;
}

// Every alternative is appended to the cell, and the column width grows to the cell's byte length,
// so a width is the longest cell its column has held (at most kMaxCellBytes).
void fill(LegacyText& c, size_t& width, LegacyView list) {
  for (LegacyView f : formsOf(list)) appendForm(c, f);
  width = std::max(width, c.size());
}

// A row is written when one of its cells holds a form.
bool rowWritten(const CaseTable& t, size_t r) {
  return std::any_of(t.cells[r].begin(), t.cells[r].end(), [](const LegacyText& c) { return !c.empty(); });
}

bool rowLetter(char c) { return LegacyView("NGDAILS").find(c) != LegacyView::npos && c != 0; }

// One code of a case line: row and column, or nothing when it is not one.
std::optional<std::pair<int, int>> readCode(LegacyView s, size_t& at) {
  // A code is a row letter, a number (s, 2 or p), an optional animacy (i or a) and, unless plural,
  // an optional gender (m, f or n). Examples: "Gsf" gives (1,1), "Api" gives (5,3), "L2" gives
  // (9,0), "Ns" gives (0,0); a letter of S gives row 10.
  if (at >= s.size() || !rowLetter(s[at])) return std::nullopt;
  char row = s[at++];
  char number = at < s.size() ? s[at] : 0;
  if (number != 's' && number != '2' && number != 'p') return std::nullopt;
  ++at;
  char animacy = at < s.size() && (s[at] == 'i' || s[at] == 'a') ? s[at++] : 0;
  // Plural always takes column 3; otherwise masculine or no gender gives 0, feminine 1, neuter 2.
  int column = number == 'p' ? 3 : 0;
  if (number != 'p' && at < s.size()) {
    if (s[at] == 'm') ++at;
    else if (s[at] == 'f') column = 1, ++at;
    else if (s[at] == 'n') column = 2, ++at;
  }
  int r = 0;
  switch (row) {
    case 'N': r = 0; break;
    case 'G': r = number == '2' ? 2 : 1; break;
    case 'D': r = 3; break;
    case 'A': r = animacy == 'i' ? 5 : animacy == 'a' ? 6 : 4; break;
    case 'I': r = 7; break;
    case 'L': r = number == '2' ? 9 : 8; break;
    default: r = 10; break;
  }
  return std::pair{r, column};
}

// A verb line's groups, in the order the report writes them.
struct VerbGroups {
  LegacyView infinitive;
  // One voice's finite forms; the flags say which groups the line held, so the report writes only
  // those tables.
  struct Voice {
    bool present = false, past = false, imperative = false;
    std::array<std::array<LegacyText, 2>, 3> persons;  // person x singular, plural
    std::array<size_t, 2> personWidths{};
    // Columns masculine, feminine, neuter, plural, matching genderHeads; pastWidths runs in step.
    std::array<LegacyText, 4> pastCells;
    std::array<size_t, 4> pastWidths{};
    // Singular then plural.
    std::array<LegacyText, 2> imperativeCells;
    std::array<size_t, 2> imperativeWidths{};
  } voices[2];
  std::optional<CaseTable> participles[4];  // act.part.pr, act.part.pa, pass.part.pa, pass.part.pr
  std::optional<LegacyText> gerunds[2];     // act.ger.pr, act.ger.pa
};

VerbGroups readVerbLine(LegacyView line) {
  VerbGroups g;
  size_t at = 5;  // after "Inf. "
  g.infinitive = formList(line, at);
  static constexpr LegacyView kLabels[] = {"act.pr.ind.",  "act.pa.ind.",  "act.imp.",      "act.part.pr.",
                                           "act.ger.pr.",  "act.part.pa.", "act.ger.pa.",   "pass.part.pa.",
                                           "pass.pr.ind.", "pass.pa.ind.", "pass.imp.",     "pass.part.pr."};
  // Each pass either consumes a labelled group or skips one form list, so at moves forward every
  // time.
  while (at < line.size()) {
    size_t label = std::size(kLabels);
    // The index of the label starting here, or the array size when none does.
    for (size_t i = 0; i < std::size(kLabels); ++i)
      if (line.substr(at).starts_with(kLabels[i])) label = i;
    if (label == std::size(kLabels)) {
      // Not a group: skip to the next form list.
      formList(line, at);
      continue;
    }
    at += kLabels[label].size();
    LegacyView rest = line.substr(at);
    // Labels from index 7 on all begin with "pass." and fill the passive voice.
    VerbGroups::Voice& v = g.voices[label >= 7 ? 1 : 0];
    // Skips the rest of the slot code after the label (such as "s.1") up to the blank before the
    // forms.
    auto slotEnd = [&]() {
      while (at < line.size() && line[at] != ' ') ++at;
    };
    switch (label) {
      case 0:
      case 8: {
        // The slot reads like "s.1" or "p.3": "p." picks the plural column and the third byte the
        // person, counted from 0. Example: "p.2" fills persons[1][1]; anything unreadable falls
        // back to first person singular.
        int column = rest.starts_with("p.") ? 1 : 0;
        int person = rest.size() > 2 && rest[2] >= '1' && rest[2] <= '3' ? rest[2] - '1' : 0;
        slotEnd();
        v.present = true;
        fill(v.persons[person][column], v.personWidths[column], formList(line, at));
        break;
      }
      case 1:
      case 9: {
        // "p." gives column 3; "s.f" gives 1, "s.n" or "s.3" gives 2, "s.m" or anything else 0.
        int column = rest.starts_with("p.") ? 3 : 0;
        if (rest.starts_with("s.") && rest.size() > 2)
          column = rest[2] == 'f' ? 1 : rest[2] == 'n' || rest[2] == '3' ? 2 : 0;
        slotEnd();
        v.past = true;
        fill(v.pastCells[column], v.pastWidths[column], formList(line, at));
        break;
      }
      case 2:
      case 10: {
        int column = rest.starts_with("p.") ? 1 : 0;
        slotEnd();
        v.imperative = true;
        fill(v.imperativeCells[column], v.imperativeWidths[column], formList(line, at));
        break;
      }
      // All the group's forms are joined into one text; a later group with the same label replaces
      // it.
      case 4:
      case 6: {
        LegacyText forms;
        for (LegacyView f : formsOf(formList(line, at))) appendForm(forms, f);
        g.gerunds[label == 4 ? 0 : 1] = forms;
        break;
      }
      default: {
        // Labels 3, 5, 7 and 11 map to participles 0 to 3 in the order of the declaration's
        // comment; the case table ends at the first text with no code.
        size_t which = label == 3 ? 0 : label == 5 ? 1 : label == 7 ? 2 : 3;
        CaseTable t;
        at = parseCaseTable(line, at, t);
        g.participles[which] = t;
        while (at < line.size() && line[at] == ' ') ++at;
        break;
      }
    }
  }
  return g;
}

LegacyText bold(LegacyView title) { return "\\B" + LegacyText(title) + "\\b"; }

// A head: the title, then blanks as many as the widest cell under it is
// longer than `shorter` (none when it is not).
LegacyText padded(LegacyView title, size_t widest, long shorter) {
  // Example: "Singular" with widest 12 and shorter 5 gets 7 blanks after it; with widest 3 it gets
  // none.
  return LegacyText(title) + blanks(static_cast<long>(widest) - shorter);
}

// The heads of the masculine, feminine, neuter and plural columns.
std::vector<HeadColumn> genderHeads(const std::array<size_t, 4>& w) {
  return {{padded("Masculine", w[0], 6), w[0]},
          {padded("Feminine", w[1], 3), w[1]},
          {padded("Neutral", w[2], 4), w[2]},
          {padded("Plural", w[3], 3), w[3]}};
}

// An adjective's (or participle's) case table under its head, below the
// line `above`.
LegacyText genderTable(LegacyView above, const CaseTable& t, const ColumnScale& scale) {
  // The first column holds the row labels: its head is 20 blanks and its width that of the longest
  // written label; `above` lands in that first cell.
  std::vector<HeadColumn> heads{{blanks(20), widestRowLabel(t)}};
  for (HeadColumn& h : genderHeads(t.widths)) heads.push_back(std::move(h));
  return scale.tableHead(above, heads) + formatCaseTable(t);
}

// Writes the infinitive, then the active groups in a fixed order, then the passive ones. The
// passive head is written once, before whichever of the past passive participle or the passive
// present comes first.
LegacyText verbReport(LegacyView line, const ColumnScale& scale) {
  VerbGroups g = readVerbLine(line);
  LegacyText out = LegacyText(kCrLf) + "\\BInfinitive: \\b" + LegacyText(g.infinitive);
  bool passiveWritten = false;
  auto voiceHead = [&](LegacyView name, bool passive) {
    // Keeps a second passive group from repeating the head.
    if (passive && passiveWritten) return;
    out += LegacyText(kCrLf) + kCrLf + "\\Z\\B\\U" + LegacyText(name) + "\\u\\b" + kCrLf;
    if (passive) {
      out += kCrLf;
      passiveWritten = true;
    }
  };
  auto persons = [&](const VerbGroups::Voice& v) {
    const std::array<size_t, 2>& w = v.personWidths;
    // The label column is at least as wide as "1 person".
    out += LegacyText(kCrLf) + kCrLf +
           scale.tableHead(bold("Present/future tense"), {{blanks(8), std::string_view("1 person").size()},
                                                          {padded("Singular", w[0], 0), w[0]},
                                                          {padded("Plural", w[1], 6), w[1]}});
    // Each person row has three cells: label, singular, plural.
    for (int p = 0; p < 3; ++p)
      out += LegacyText(kCrLf) + cell(std::to_string(p + 1) + " person") + cell(v.persons[p][0]) + cell(v.persons[p][1]);
  };
  auto past = [&](const VerbGroups::Voice& v) {
    out += LegacyText(kCrLf) + kCrLf + scale.tableHead(bold("Past tense"), genderHeads(v.pastWidths)) + kCrLf;
    // One row of four cells with no label column, matching the four gender heads.
    for (const LegacyText& c : v.pastCells) out += cell(c);
  };
  auto imperative = [&](const VerbGroups::Voice& v) {
    const std::array<size_t, 2>& w = v.imperativeWidths;
    out += LegacyText(kCrLf) + kCrLf +
           scale.tableHead(bold("Imperative"), {{padded("Singular", w[0], 5), w[0]}, {padded("Plural", w[1], 3), w[1]}}) +
           kCrLf + cell(v.imperativeCells[0]) + cell(v.imperativeCells[1]);
  };
  auto gerund = [&](LegacyView title, const LegacyText& forms) {
    out += LegacyText(kCrLf) + kCrLf + bold(LegacyText(title) + ": ") + forms;
  };
  const VerbGroups::Voice& act = g.voices[0];
  const VerbGroups::Voice& pass = g.voices[1];
  // The active head appears only when some active group is present.
  if (act.present || act.past || act.imperative || g.participles[0] || g.gerunds[0] || g.participles[1] ||
      g.gerunds[1])
    voiceHead("Active voice", false);
  if (act.present) persons(act);
  if (act.past) past(act);
  if (act.imperative) imperative(act);
  auto participle = [&](LegacyView title, const CaseTable& t) {
    out += LegacyText(kCrLf) + kCrLf + genderTable(bold(title), t, scale);
  };
  if (g.participles[0]) participle("Present participle", *g.participles[0]);
  if (g.gerunds[0]) gerund("Gerund", *g.gerunds[0]);
  if (g.participles[1]) participle("Past participle", *g.participles[1]);
  if (g.gerunds[1]) gerund("Past gerund", *g.gerunds[1]);
  if (g.participles[2]) {
    voiceHead("Passive voice", true);
    participle("Past participle", *g.participles[2]);
  }
  if (pass.present) {
    voiceHead("Passive voice", true);
    persons(pass);
  }
  if (pass.past) past(pass);
  if (pass.imperative) imperative(pass);
  if (g.participles[3]) participle("Present participle", *g.participles[3]);
  return out;
}

// A noun's dictionary information starts with its gender: м, ж, с or ч
// followed by "о" or a blank.
bool isNoun(LegacyView info) {
  // Info shorter than two bytes after trimming is no noun; the second byte must be cp866::kO or a
  // blank.
  info = trimmed(info);
  if (info.size() < 2) return false;
  return LegacyView("\xAC\xA6\xE1\xE7").find(info[0]) != LegacyView::npos && (info[1] == '\xAE' || info[1] == ' ');
}

// The table of a noun, adjective, pronoun or numeral, below the analysis's
// number.
LegacyText nominalReport(LegacyView number, LegacyView line, LegacyView info, const ColumnScale& scale) {
  // A noun gets the label column plus singular (column 0) and plural (column 3); any other word
  // gets the four-column gender table and, when the rest of the line starts "Cmp", a comparative
  // line after it.
  CaseTable t;
  size_t at = parseCaseTable(line, 0, t);
  if (isNoun(info))
    return scale.tableHead(number, {{blanks(21), widestRowLabel(t)},
                                    {padded("Singular", t.widths[0], 5), t.widths[0]},
                                    {padded("Plural", t.widths[3], 3), t.widths[3]}}) +
           formatCaseTable(t);
  LegacyText out = genderTable(number, t, scale);
  while (at < line.size() && line[at] == ' ') ++at;
  if (line.substr(at).starts_with("Cmp")) {
    at += 3;
    LegacyText forms;
    for (LegacyView f : formsOf(formList(line, at))) appendForm(forms, f);
    out += LegacyText(kCrLf) + "\\BComparative:\\b " + forms;
  }
  return out;
}

// Views into the answer, valid only while the answer text is.
struct Analysis {
  LegacyView source, info, translations, characteristics;
  bool translated = false;
};

}  // namespace

// Forms are joined by ", ", so "а" then "б" gives "а, б"; the cell is cut at kMaxCellBytes, and
// the cut may fall inside a separator or a form.
void appendForm(LegacyText& c, LegacyView form) {
  if (!c.empty()) c += ", ";
  c += form;
  if (c.size() > kMaxCellBytes) c.resize(kMaxCellBytes);
}

// Reads groups of comma-separated codes, each followed by one form list that fills every coded
// cell; "//" between groups is skipped. Example: "Ns,As а; Gs б; Cmp" puts "а" in (0,0) and (4,0),
// "б" in (1,0), and returns the offset of "Cmp". A blank after a comma ends the codes.
size_t parseCaseTable(LegacyView s, size_t at, CaseTable& t) {
  for (;;) {
    while (at < s.size() && s[at] == ' ') ++at;
    if (s.substr(at).starts_with("//")) {
      // Alternatives for the cells of the last codes: handled by formsOf.
      at += 2;
      continue;
    }
    std::vector<std::pair<int, int>> codes;
    size_t p = at;
    while (std::optional<std::pair<int, int>> code = readCode(s, p)) {
      codes.push_back(*code);
      while (p < s.size() && s[p] == ' ') ++p;
      if (p < s.size() && s[p] == ',') ++p;
      else break;
    }
    // The first text that starts with no code ends the table; a ';' there is consumed.
    if (codes.empty()) {
      if (at < s.size() && s[at] == ';') ++at;
      return at;
    }
    at = p;
    LegacyView list = formList(s, at);
    for (auto [r, c] : codes) fill(t.cells[r][c], t.widths[c], list);
  }
}

// Columns are chosen by the nominative row: a column whose nominative cell is empty is left out of
// every row, and rows with no form are skipped.
LegacyText formatCaseTable(const CaseTable& t) {
  LegacyText out;
  for (size_t r = 0; r < t.cells.size(); ++r) {
    if (!rowWritten(t, r)) continue;
    out += LegacyText(kCrLf) + cell(kRowLabels[r]);
    for (size_t c = 0; c < 4; ++c)
      if (!t.cells[0][c].empty()) out += cell(t.cells[r][c]);
  }
  return out;
}

// The byte length of the longest label among written rows; 0 for an empty table.
size_t widestRowLabel(const CaseTable& t) {
  size_t widest = 0;
  for (size_t r = 0; r < t.cells.size(); ++r)
    if (rowWritten(t, r)) widest = std::max(widest, std::string_view(kRowLabels[r]).size());
  return widest;
}

// Writes two lines: the stops line, one cell per column padded to its room with `above` in the
// first cell only, then the line of heads. Room is bytesFor of the widest of cell width, head
// length and the title's length without style codes; padding subtracts the raw length, style codes
// included.
LegacyText ColumnScale::tableHead(LegacyView above, const std::vector<HeadColumn>& columns) const {
  LegacyText stops, heads;
  for (size_t i = 0; i < columns.size(); ++i) {
    const LegacyText text = i == 0 ? LegacyText(above) : LegacyText();
    // A section's title stays on its line: the first column has room for it.
    const size_t shown = lexmere::text::destyle(text).size();
    const size_t room = bytesFor(std::max({columns[i].widest, columns[i].head.size(), shown}));
    stops += cell(text + blanks(static_cast<long>(room) - static_cast<long>(text.size())));
    heads += cell(columns[i].head);
  }
  return stops + LegacyText(kCrLf) + heads;
}

LegacyText formatEntry(LegacyView s, const ColumnScale& scale) {
  std::vector<Analysis> analyses;
  // Skips the opening '{'.
  size_t at = s.empty() ? 0 : 1;
  auto upTo = [&](LegacyView stops) {
    size_t e = std::min(s.find_first_of(stops, at), s.size());
    LegacyView part = s.substr(at, e - at);
    at = e;
    return part;
  };
  while (at < s.size() && s[at] != '}') {
    Analysis a;
    a.source = trimmed(upTo("["));
    // Skips the '[' that ends the source form.
    if (at < s.size()) ++at;
    while (at < s.size() && s[at] == ' ') ++at;
    a.info = upTo("\x04]");
    // Byte 0x04 inside the brackets separates the information from its translations.
    if (at < s.size() && s[at] == '\x04') {
      ++at;
      a.translated = true;
      a.translations = upTo("]");
    }
    // Skips the ']' before the characteristics, which run to the end of the line or to '}'.
    if (at < s.size()) ++at;
    a.characteristics = upTo("\n}");
    if (at < s.size() && s[at] == '\n') ++at;
    analyses.push_back(a);
  }
  at = std::min(at + 2, s.size());  // "}" and the byte after it

  LegacyText out;
  for (size_t i = 0; i < analyses.size(); ++i) {
    const Analysis& a = analyses[i];
    out += std::to_string(i + 1) + ". Source form: " + LegacyText(a.source) + kCrLf + kCrLf;
    out += "Dictionary information: ";
    bool italic = false;
    // Each '_' toggles italics: odd ones open with \I, even ones close with \i.
    for (char c : a.info) {
      if (c == '_') out += (italic = !italic) ? "\\I" : "\\i";
      else out += c;
    }
    if (a.translated) {
      out += LegacyText(kCrLf) + kCrLf + "Translations:\r\n";
      int semicolons = 0;
      for (char c : a.translations) {
        out += c;
        // A line break follows every sixth ';' of the translations.
        if (c == ';' && ++semicolons % 6 == 0) out += kCrLf;
      }
    }
    out += LegacyText(kCrLf) + kCrLf + "Morphological characteristics: " + LegacyText(a.characteristics) + kCrLf + kCrLf;
  }
  // Paradigm lines follow the brace one per analysis in the same order, separated by LF; the loop
  // stops early when the text runs out.
  for (size_t j = 0; j < analyses.size() && at < s.size(); ++j) {
    size_t e = std::min(s.find('\n', at), s.size());
    LegacyView line = s.substr(at, e - at);
    if (trimmed(analyses[j].characteristics).starts_with("Indecl.")) {
      // An indeclinable has no table; the analyser may write its form alone
      // (no code, no ";") where the others write their paradigms.
      if (line.find(';') == LegacyView::npos && e < s.size()) at = e + 1;
      continue;
    }
    // Each table is headed by its analysis's number, such as "2.".
    const LegacyText number = std::to_string(j + 1) + ".";
    out += line.starts_with("Inf. ") ? number + verbReport(line, scale)
                                     : nominalReport(number, line, analyses[j].info, scale);
    out += "\r\n\r\n\r\n";
    at = std::min(e + 1, s.size());
  }
  // Whatever the loop did not consume, such as lines beyond the analyses' count, is appended
  // unchanged.
  out += s.substr(at);
  return out;
}

LegacyText reportText(LegacyView s, const ColumnScale& scale) {
  // An empty answer or an unknown-word mark gives an empty report.
  if (s.empty() || s[0] == '\x10') return "";
  // Each line is a word, a blank and the rest: the word is set between \B and \b and the rest
  // follows up to CR. Example: "run verb\r\n" becomes "\Brun\b verb\r\n"; a line without CR LF
  // after it ends the loop.
  if (s.starts_with(kEnglishResponseMarker)) {
    LegacyView body = s.substr(kEnglishResponseMarker.size());
    if (body.empty()) return "\\BUnknown word\\b\r\n";
    LegacyText out;
    for (size_t at = 0; at < body.size();) {
      size_t blank = std::min(body.find(' ', at), body.size());
      out += "\\B" + LegacyText(body.substr(at, blank - at)) + "\\b";
      size_t cr = std::min(body.find('\r', blank), body.size());
      out += LegacyText(body.substr(blank, cr - blank)) + kCrLf;
      at = cr;
      if (body.substr(at).starts_with(kCrLf)) at += 2;
      else at = body.size();
    }
    return out;
  }
  // A Russian answer is shown as it stands, without its marker.
  if (s.starts_with(kRussianResponseMarker)) return LegacyText(s.substr(kRussianResponseMarker.size()));
  if (s[0] != '{') return LegacyText(s);
  // A legacy byte right after '{' marks a dictionary entry with analyses and paradigms.
  if (s.size() > 1 && static_cast<unsigned char>(s[1]) >= 0x80) return formatEntry(s, scale);
  LegacyText out;
  // Other entries are lines of a head up to '[' (set bold) and the bracket part up to CR or '}',
  // each followed by a blank line; '}' ends the entry.
  for (size_t at = 1; at < s.size() && s[at] != '}';) {
    size_t open = std::min(s.find('[', at), s.size());
    out += "\\B" + LegacyText(s.substr(at, open - at)) + "\\b";
    size_t end = std::min(s.find_first_of("}\r", open), s.size());
    out += LegacyText(s.substr(open, end - open)) + kCrLf + kCrLf;
    at = end;
    if (s.substr(at).starts_with(kCrLf)) at += 2;
  }
  return out;
}

}  // namespace lang
