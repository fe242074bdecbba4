/*
 * Dates the divergence of a chosen pair of languages. The two commands open the family wordlists
 * (and, for two families, their link files) and let the user choose language pairs in a form,
 * again and again. Each pair goes to tally_ui. It first makes sure both languages have a date of
 * fixation, asking for one when it is missing and writing it into record 1 of the wordlist. It
 * then checks that a share exists before it calls TALLY and shows the result box. The two-family
 * path passes an areas array {link1, link2, list1, list2}; having it switches which wordlist area
 * is selected for each date, how the share is counted and which buttons the box offers.
 */
#include "compar/pair_dating.h"

#include <algorithm>
#include <cstdlib>

#include "compar/compar_messages.h"
#include "compar/dating.h"
#include "compar/family_matrix.h"
#include "compar/file_kinds.h"
#include "compar/filter_note.h"
#include "compar/glotto_form.h"
#include "compar/glotto_settings.h"
#include "compar/match_count.h"
#include "compar/table_access.h"
#include "db/table_use.h"
#include "runtime/core/blanks.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;

constexpr int kDateArea = 15;  // where a typed date of fixation is written

// {NIL, NIL} is the result for a pair that was not dated; callers recognise it because its first
// element is not numeric.
Item noDating() { return xb::makeArray({Item(), Item()}); }

Item call(const char* name, std::vector<Item> args) { return xb::callByName(name, args); }

ValueCell textCell(std::string text) {
  ValueCell c;
  c.text = std::move(text);
  return c;
}

// Writes a typed date of fixation into record 1 of the wordlist, opened
// for that in its own area.
void writeDate(const std::string& wordlist, const std::string& language, double century) {
  // KeepSelectedArea puts the previously selected area back when the function returns, including
  // after the early return on a failed open.
  KeepSelectedArea keep;
  selectArea(kDateArea);
  if (!openTableHere(wordlist, true, false)) return;
  xb::rdd::WorkArea& a = *currentArea();
  bool granted = false;
  a.lock(xb::rdd::LockKind::File, 0, granted);
  a.goTo(1);
  // When the wordlist has no field named after the language, nothing is written, but the area is
  // still flushed and closed.
  if (int pos = fieldPos(a, language)) fieldPut(a, pos, Item::string(shortNumber(century)));
  a.flush();
  closeArea(kDateArea);
}

// The date of fixation of a language, asked for when the wordlist has none;
// 0 after "Wrong answer!".
double dateOrAsk(const std::string& language) {
  xb::rdd::WorkArea* a = currentArea();
  if (!a) return 0;
  // Any non-zero date from getTime is used as it stands, so a negative century is accepted; only 0
  // counts as missing.
  double date = getTime(language);
  if (date != 0) return date;
  std::string prompt = "Please enter date of fixation (in centuries B.C. or A.D.) for the " + language + " list:";
  std::vector<shell::DialogItem> items{shell::dialog_item_new(shell::DI_TEXT, prompt, {})};
  auto v = shell::dialog_run(prompt, "", std::move(items));
  // A cancelled form and a text that atof reads as 0 (for example "abc") both lead to the same
  // message.
  date = v ? std::atof(v->at(0).text.c_str()) : 0;
  if (date == 0) {
    showError("Wrong answer! Program aborted.");
    return 0;
  }
  // The path of the current area's table is taken so that writeDate can open the same file a
  // second time in its own area.
  std::string wordlist = tablePath(*a);
  writeDate(wordlist, language, date);
  a->goTo(2);  // the record buffer of this area reads the written date again
  return date;
}

// The share TALLY would count; nothing when there is none.
std::optional<double> countShare(const std::string& l1, const std::string& l2, const Item& areas) {
  KeepSelectedArea keep;
  // Four area numbers mean two families, and the share then comes from their link files through
  // koin; with auto on, matching gives it, and a non-numeric answer counts as no share.
  if (areas.arrayLen() >= 4) return koin(l1, l2, areas);
  if (autoOn()) {
    Item v = matching(l1, l2, true);
    return v.isNumeric() ? std::optional<double>(v.asDouble()) : std::nullopt;
  }
  return coin(l1, l2);
}

void printDetails(const std::string& l1, const std::string& l2) {
  // Called with false, matching yields the printable report rather than a share; a terminal window
  // is opened first and the report is printed there.
  Item report = matching(l1, l2, false);
  call("RICH_TERMINAL", {Item::string("Terminal window")});
  call("RICH_TERMINAL_PRINT", {report});
}

// The arguments are families, the two language names, show (true when omitted) and areas;
// unless_count_abandoned runs tally_ui with {NIL, NIL} as its fallback value.
Item fnTallyUi(xb::Args& a) {
  return unless_count_abandoned(
      [&] { return tally_ui(a[0], std::string(a.strAt(1)), std::string(a.strAt(2)), a.logAt(3, true), a[4]); },
      noDating());
}

// The drop-down of a form over the languages, preset to the one at index
// `preset` (the first when there are fewer).
shell::DialogItem languageItem(const std::string& prompt, const std::vector<std::string>& languages,
                               size_t preset = 0) {
  shell::ItemExtra extra;
  extra.choices = languages;
  // A preset past the end falls back to the first language, so a family with one language shows it
  // in both drop-downs; an empty list gives an empty text.
  if (preset >= languages.size()) preset = 0;
  return shell::dialog_item_new(shell::DI_LIST, prompt, textCell(languages.empty() ? "" : languages[preset]), extra);
}

// A wordlist name typed into a form: accepted when ISWORDLIST accepts it.
bool isWordlistItem(ValueCell& cell, shell::Dialog&, size_t) {
  std::string name = cell.text;
  // A blank name is refused before isWordlist sees it.
  return !xb::trimmedSpaces(name).empty() && isWordlist(name);
}

}  // namespace

std::vector<std::string> wordlist_languages() {
  std::vector<std::string> out;
  xb::rdd::WorkArea* a = currentArea();
  if (!a) return out;
  // Every second field from 3 on is taken, so a table with 7 fields yields fields 3, 5 and 7; with
  // no current area the list is empty.
  for (int f = 3; f <= a->fieldCount(); f += 2) out.push_back(xb::trimmedSpaces(a->fieldName(f)));
  return out;
}

std::string result_box_text(const std::string& l1, const std::string& l2, double rawShare, double t, bool quotient) {
  std::string text = "LANGUAGES: " + l1 + " " + l2 + "\n";
  // rawShare is a fraction: 0.74 is passed to shortNumber as 74 and followed by a percent sign.
  text += "PERCENT: " + shortNumber(rawShare * 100) + "%\n";
  // The quotient is read from currentRate(), not from any argument.
  if (quotient) text += "QUOTIENT: " + shortNumber(currentRate()) + "\n";
  // theYear turns t into a calendar year, which yearAdBc writes with its era.
  text += "DATING: Circa " + yearAdBc(theYear(t));
  return text;
}

Item tally_ui(const Item& families, const std::string& l1, const std::string& l2, bool show, const Item& areas) {
  // areas comes from the two-family command as {link1, link2, list1, list2}; elements 2 and 3 are
  // the wordlists of language 1 and language 2.
  bool twoFamilies = areas.arrayLen() >= 4;
  {
    KeepSelectedArea keep;
    const std::string* languages[] = {&l1, &l2};
    for (int k = 0; k < 2; ++k) {
      // In one family both dates come from the wordlist that is already selected; in two families
      // the wordlist area of each language is selected first.
      if (twoFamilies) selectArea(static_cast<int>(areas.elements()[2 + k].asInt()));
      // A missing date stops the work before any count, so TALLY never runs on an undated pair;
      // leaving the block restores the selected area.
      if (dateOrAsk(*languages[k]) == 0) return noDating();
    }
  }
  // What the count reads: the link files of two families whatever filter
  // they have, else the wordlist in the selected area.
  std::string note = show && !twoFamilies ? currentFilterNote() : std::string();
  std::optional<double> share = countShare(l1, l2, areas);
  // A share that is missing or not above zero means the pair cannot be dated; the message appears
  // only when show is set, but {NIL, NIL} is returned either way.
  if (!share || *share <= 0) {
    if (show) showError("Wrong input or lack of relationship between " + l1 + " and " + l2 + "! Program aborted.");
    return noDating();
  }
  // TALLY is reached only once both dates and a positive share are known; its array is returned
  // unchanged, whether or not a box is shown.
  Item result = tally(families, l1, l2, show, areas, false, Item());
  std::span<Item> r = result.elements();
  // The box needs r[2] (the raw share) and r[1] (passed as t) to be numbers; if any of the first
  // three elements is not numeric, no box appears but the result is still returned.
  bool complete = r.size() >= 3 && r[0].isNumeric() && r[1].isNumeric() && r[2].isNumeric();
  if (show && complete) {
    std::string text =
        result_box_text(l1, l2, r[2].asDouble(), r[1].asDouble(), glotto().method == Method::Experimental);
    if (!note.empty()) text += "\n" + note;
    // Two families get a plain OK box; one family gets Yes/No, and Yes prints the details.
    if (twoFamilies) {
      showMessage(text, "Result", xb::Buttons::Ok, xb::Icon::Information);
    } else if (showMessage(text + "\nPress Yes for details", "Result", xb::Buttons::YesNo, xb::Icon::Question) ==
               xb::ID_YES) {
      printDetails(l1, l2);
    }
  }
  return result;
}

void date_two_languages_one_family() {
  // The main window's table is named before the current table is closed:
  // run from the window that shows the wordlist, that table is the current
  // one, and the form's family would otherwise open empty.
  std::string family = mainWindowTable();
  if (currentArea()) closeArea(currentAreaNumber());
  std::vector<shell::DialogItem> items;
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf";
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family: ", textCell(family), dbf, isWordlistItem));
  // addSettingsItems appends the method settings after the family field and returns the index of
  // the first one, which storeSettings needs to read them back.
  size_t first = addSettingsItems(items, {defaultMethodChoice().experimental, false});
  auto v = shell::dialog_run("Dating the divergence of two languages within a family", "standglot.htm",
                             std::move(items));
  if (!v) return;
  storeSettings(*v, first);
  std::string wordlist = v->at(0).text;
  isWordlist(wordlist, true);
  db::UseRequest use;
  use.file = wordlist;
  db::lx_use(use);
  // When lx_use could not open the wordlist there is no current area, and the command ends.
  if (!currentArea()) return;
  Item families = Item::array();
  // CURFAMADD fills families with the wordlist name and its area number; the same array is passed
  // to every tally_ui call in the loop.
  call("CURFAMADD", {families, Item::string(wordlist), Item::integer(currentAreaNumber())});
  std::vector<std::string> languages = wordlist_languages();
  // The languages are sorted so the drop-downs list them alphabetically, and the presets are the
  // first two in that order.
  std::sort(languages.begin(), languages.end());
  for (;;) {
    // Two different languages are offered: a language dated against
    // itself tells nothing.
    std::vector<shell::DialogItem> pair{languageItem("Language 1:", languages),
                                        languageItem("Language 2:", languages, 1)};
    auto chosen = shell::dialog_run("Choose two of " + nameOf(stripExtension(wordlist)) + " languages", "",
                                    std::move(pair));
    if (!chosen) return;
    Item result = tally_ui(families, chosen->at(0).text, chosen->at(1).text, true, Item());
    // The loop repeats until the form is cancelled or a pair comes back undated.
    if (!result.elements()[0].isNumeric()) return;
  }
}

void date_two_languages_two_families() {
  std::vector<shell::DialogItem> items;
  // Checks both family fields: besides being a wordlist, the family needs its link file
  // "<stem>1.dbf"; otherwise the user is told it is not processed yet and the field is refused.
  auto processed = [](ValueCell& cell, shell::Dialog& d, size_t i) {
    if (!isWordlistItem(cell, d, i)) return false;
    std::string stem = stripExtension(cell.text);
    if (!existingTable(stem + "1.dbf").empty()) return true;
    showError(nameOf(stem) + " not processed yet.");
    return false;
  };
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf";
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family 1", textCell(mainWindowTable()), dbf, processed));
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family 2", textCell(""), dbf, processed));
  size_t first = addSettingsItems(items, {false, false});
  auto v = shell::dialog_run("Dating the divergence of languages of different families", "standglot.htm",
                             std::move(items));
  if (!v) return;
  storeSettings(*v, first);
  std::string stem[2] = {stripExtension(v->at(0).text), stripExtension(v->at(1).text)};
  std::vector<std::string> languages[2];
  for (int k = 0; k < 2; ++k) {
    // Each family is opened only long enough to read its language list; a failed open ends the
    // command with nothing left open.
    int area = openTable(tableFileName(stem[k]), "", true, true);
    if (!area) return;
    languages[k] = wordlist_languages();
    closeArea(area);
  }
  // The two stems must give the same family_name; if they differ, the command ends before any
  // table stays open.
  if (family_name(stem[0]) != family_name(stem[1])) {
    showError("Families not related. Check your data in the " + nameOf(stem[0]) + "1 and " + nameOf(stem[1]) +
              "1 files.");
    return;
  }
  // Wordlists of family 2 and 1, then their link files, in that order.
  int list2 = openTable(tableFileName(stem[1]), "", true, false);
  int list1 = openTable(tableFileName(stem[0]), "", true, false);
  int link2 = openTable(tableFileName(stem[1] + "1"), "", true, true);
  int link1 = openTable(tableFileName(stem[0] + "1"), "", true, true);
  // If any of the four opens fails, those that did succeed are closed, so a partial set is never
  // left open.
  if (!list1 || !list2 || !link1 || !link2) {
    for (int area : {link1, link2, list1, list2})
      if (area) closeArea(area);
    return;
  }
  // This layout is what tally_ui reads, selecting indices 2 and 3 for the first and second
  // language.
  Item areas = xb::makeArray({Item::integer(link1), Item::integer(link2), Item::integer(list1), Item::integer(list2)});
  Item families = Item::array();
  call("CURFAMADD", {families, Item::string(stem[0]), Item::integer(list1)});
  call("CURFAMADD", {families, Item::string(stem[1]), Item::integer(list2)});
  for (;;) {
    std::vector<shell::DialogItem> pair{languageItem(nameOf(stem[0]) + " language:", languages[0]),
                                        languageItem(nameOf(stem[1]) + " language:", languages[1])};
    auto chosen = shell::dialog_run("Choose your languages", "", std::move(pair));
    if (!chosen) break;
    // Unlike the one-family loop, an undated pair does not end this loop; only cancelling the form
    // does, after which all four areas are closed.
    tally_ui(families, chosen->at(0).text, chosen->at(1).text, true, areas);
  }
  for (int area : {link1, link2, list1, list2}) closeArea(area);
}

void registerPairDatingFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"TALLY_UI", fnTallyUi, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
