/*
 * COMPAR runs one command of the comparative-studies menu. compar declares the private variables
 * D, S and DISABLED, gives the glotto border a default and switches DBFALLOW off, then run maps
 * the command number to a local routine or to a command registered by name. Afterwards compar
 * closes the current area and reselects the area it started from, except after phonemic analysis.
 * It switches DBFALLOW back on, deactivates GLOTTO and releases the privates down to the count it
 * found. An exception gets the same restores, without the area reselection, before it is rethrown.
 */
#include "compar/compar_menu.h"

#include <string>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/family_pair_matrix.h"
#include "compar/genealogy_command.h"
#include "compar/glotto_form.h"
#include "compar/glotto_settings.h"
#include "compar/match_count.h"
#include "compar/matrix_combining.h"
#include "compar/pair_dating.h"
#include "compar/table_access.h"
#include "compar/whole_family_command.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;

// The commands that other parts of the comparative studies register.
void callCommand(const char* name, std::vector<Item> args = {}) { shell::call_registered(name, args); }

// 2350 and 2353: a new wordlist or etymostatistical file.
void createSpecialFile(int kind) {
  // none is the empty starting value of both text items; four carries the number 4 in the first
  // item's extra.
  ValueCell none;
  shell::ItemExtra four;
  four.number = 4;
  std::vector<shell::DialogItem> items{
      shell::dialog_item_new(shell::DI_TEXT,
                             kind == 1 ? "_Family name (4 characters maximum)" : "The name of your _main language",
                             none, four,
                             [](ValueCell& cell, shell::Dialog& d, size_t i) {
                               // The same four-character limit holds for both kinds: "ABCDE" (5
                               // characters) gets an error box and is refused, while an empty name
                               // is refused by validate_not_empty without that box.
                               if (!shell::validate_not_empty(cell, d, i)) return false;
                               if (cell.text.size() <= 4) return true;
                               showMessage("\"" + cell.text + "\" is too long: 4 characters maximum", "Error");
                               return false;
                             }),
      shell::dialog_item_new(shell::DI_TEXT, "3-character _language names divided by commas", none, {},
                             [](ValueCell& cell, shell::Dialog&, size_t) { return validLanguageList(cell.text); })};
  // On Cancel nothing comes back and no file is made; otherwise the cells are in item order, so
  // cell 0 is the name and cell 1 the language list.
  auto v = shell::dialog_run("Create a wordlist", "rootglot.htm", std::move(items));
  if (!v) return;
  std::vector<Item> args{Item::integer(kind), Item::string(v->at(0).text), Item::string(v->at(1).text)};
  // LXCREATESPECFILE answers the name for kind 1, and for kind 2 the file name without extension
  // or "" when no name was free; only a non-empty string is opened in a browse.
  Item made = xb::callByName("LXCREATESPECFILE", args);
  if (made.isString() && !made.asString().empty())
    shell::call_registered("BROWSENEW", {Item::string(tableFileName(made.asString()))});
}

// Unknown command numbers fall through to default and do nothing.
void run(int command) {
  switch (command) {
    case kCreateWordlist: createSpecialFile(1); break;
    case kCreateEtymostatistical: createSpecialFile(2); break;
    case kCreatePrimary: callCommand("CREET"); break;
    case kCreateSecondary: callCommand("CRESEC"); break;
    case kTwoLanguagesOneFamily: date_two_languages_one_family(); break;
    case kTwoLanguagesTwoFamilies: date_two_languages_two_families(); break;
    case kAllLanguagesOneFamily: onecount_ui(); break;
    case kAllLanguagesTwoFamilies: twocount(1); break;
    case kCombineMatrices: combine_matrix_files(); break;
    case kCombineWordlists: callCommand("COMBLISTS"); break;
    case kDatingAnyTwo: callCommand("LXMROOT", {Item::integer(1)}); break;
    case kWholeTexts: callCommand("LXMROOT", {Item::integer(2)}); break;
    case kInterfamiliar: callCommand("INTERFAMILIAR"); break;
    case kWordlistsToPrimary: callCommand("UNITRANS"); break;
    case kReconstructionsToSecondary: callCommand("UNIPROTO"); break;
    case kEtymostatisticalToEtymological: callCommand("ROOTTRAN"); break;
    // The current area is closed before LXMPHON 1; compar then skips its own close and reselect
    // for this command, so the area LXMPHON leaves selected stays selected.
    case kPhonemicAnalysis:
      if (currentArea()) closeArea(currentAreaNumber());
      callCommand("LXMPHON", {Item::integer(1)});
      break;
    case kCorrespondences: callCommand("LXMPHON", {Item::integer(2)}); break;
    case kIdentifyingWords: callCommand("LXMPHON", {Item::integer(3)}); break;
    case kGenealogy: lxmtree(); break;
    default: break;
  }
}

// COMPAR(n) takes the command number as its first argument and always answers NIL.
Item fnCompar(xb::Args& a) {
  compar(static_cast<int>(a.intAt(0)));
  return Item();
}

}  // namespace

// The area and the private count are taken first, so the restores can return to exactly this
// state, dropping D, S, DISABLED and any private declared during the command.
void compar(int command) {
  int area = currentAreaNumber();
  size_t privates = xb::memvar::privateCount();
  xb::memvar::declarePrivate("D");
  xb::memvar::declarePrivate("S");
  xb::memvar::declarePrivate("DISABLED")->value = Item::logical(false);
  currentRate();
  // A border of 0 counts as unset and becomes 0.75; any other value is kept.
  if (glotto().border == 0) glotto().border = 0.75;
  shell::call_registered("DBFALLOW", {Item::logical(false)});
  try {
    // counts lives only around run, so its lifetime ends when run returns or throws, before the
    // switches are restored.
    CommandAroundCounts counts;
    run(command);
  } catch (...) {
    // The switches come back whatever ended the command.
    shell::call_registered("DBFALLOW", {Item::logical(true)});
    shell::call_registered("GLOTTO_ACTIVATE", {Item::logical(false)});
    xb::memvar::releasePrivatesTo(privates);
    throw;
  }
  // Only the normal path closes the area the command left and reselects the starting one.
  if (command != kPhonemicAnalysis) {
    if (currentArea()) closeArea(currentAreaNumber());
    selectArea(area);
  }
  shell::call_registered("DBFALLOW", {Item::logical(true)});
  shell::call_registered("GLOTTO_ACTIVATE", {Item::logical(false)});
  xb::memvar::releasePrivatesTo(privates);
}

// The subcommands' functions are registered before COMPAR itself.
void registerMenuFunctions() {
  registerPromptFunctions();
  registerPairDatingFunctions();
  registerFamilyPairFunctions();
  registerCombiningFunctions();
  registerWholeFamilyFunctions();
  registerGenealogyCommandFunctions();
  static constexpr xb::FuncDef kFunctions[] = {
      {"COMPAR", fnCompar, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
