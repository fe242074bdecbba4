/*
 * Runs the whole-family command. Given a wordlist, it only runs onecount with the stored settings.
 * Otherwise a form updates the glotto settings, and onecount builds the family matrix while a
 * report block prints to a terminal. Then either the report table is browsed, or a tree is built
 * from the calc table, given bootstrap values when asked for, and drawn.
 */
#include "compar/whole_family_command.h"

#include <memory>
#include <vector>

#include "compar/bootstrap.h"
#include "compar/family_matrix.h"
#include "compar/genealogy_command.h"
#include "compar/genealogy_tree.h"
#include "compar/glotto_form.h"
#include "compar/glotto_settings.h"
#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/native_block.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;

// The items after the settings, in form order.
enum Extra : size_t { kShowTree, kDistance, kBootstrap, kIterations, kKeep, kGenerator, kExtraCount };

// A non-string argument counts as no wordlist and opens the form.
Item fnOnecountUi(xb::Args& a) {
  onecount_ui(a.isString(0) ? std::string(a.strAt(0)) : std::string());
  return Item();
}

}  // namespace

void onecount_ui(const std::string& given) {
  // The form, the report block, browsing and drawing are all skipped here.
  if (!given.empty()) {
    onecount(given, false, "", Item());
    return;
  }
  GlottoSettings& s = glotto();
  std::vector<shell::DialogItem> items;
  ValueCell family;
  family.text = mainWindowTable();
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf";
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family: ", family, dbf));
  // addSettingsItems gives the index of its first item, which storeSettings needs. extra marks
  // where the Extra items begin, so they must be pushed in the enum's order.
  size_t first = addSettingsItems(items, defaultMethodChoice());
  size_t extra = items.size();
  ValueCell on, distance, bootstrap, iterations, keep;
  on.integer = 1;
  distance.number = s.minimalDistance;
  bootstrap.integer = s.bootstrap ? 1 : 0;
  iterations.integer = s.bootstrapIterations;
  keep.integer = s.keepBootstrapFiles ? 1 : 0;
  shell::ItemExtra switches5, switches3;
  switches5.number = 5;
  switches3.number = 3;
  items.push_back(shell::dialog_item_new(shell::DI_CHECK, "Show tree", on, switches5));
  items.push_back(shell::dialog_item_new(shell::DI_NUMBER, "Minimal distance between nodes (1000s of years): ", distance));
  items.push_back(shell::dialog_item_new(shell::DI_CHECK, "Generate bootstrap values", bootstrap, switches3));
  items.push_back(shell::dialog_item_new(shell::DI_INTEGER, "Bootstrap resampling iterations: ", iterations));
  items.push_back(shell::dialog_item_new(shell::DI_CHECK, "Keep temporary files", keep));
  items.push_back(generatorItem());
  auto v = shell::dialog_run("Processing a whole family at once", "standglot.htm", std::move(items));
  if (!v) return;
  storeSettings(*v, first);
  bool showTree = v->at(extra + kShowTree).integer != 0;
  // Tree settings are stored only when Show tree is checked. Iterations, file keeping and
  // generator are stored only when bootstrap is checked too.
  if (showTree) {
    s.minimalDistance = v->at(extra + kDistance).number;
    s.bootstrap = v->at(extra + kBootstrap).integer != 0;
    if (s.bootstrap) {
      s.bootstrapIterations = v->at(extra + kIterations).integer;
      s.keepBootstrapFiles = v->at(extra + kKeep).integer != 0;
      s.generator = v->at(extra + kGenerator).text;
    }
  }
  std::string wordlist = v->at(0).text;
  // The terminal shows the pairs' reports: it opens with the first one, so
  // that the questions asked before it (a list's date of fixation) and a
  // run that ends without any leave no empty window over the boxes.
  auto opened = std::make_shared<bool>(false);
  Item report = shell::make_native_block(
      [opened](std::span<const Item> args) {
        if (args.empty()) return Item();
        if (!*opened) shell::call_registered("RICH_TERMINAL", {Item::string("Calculating...")});
        *opened = true;
        shell::call_registered("RICH_TERMINAL_PRINT", {args[0]});
        return Item();
      },
      "{|cReport| RICH_TERMINAL_PRINT(cReport) }");
  if (!onecount(wordlist, !showTree, "", report)) return;
  // The stem names the outputs read next: stem + "rpt.dbf" for the report, and stem + ".dbf" with
  // stem + "calc.dbf" for the tree.
  std::string stem = stripExtension(existingTable(tableFileName(wordlist)));
  if (!showTree) {
    shell::call_registered("BROWSENEW", {Item::string(stem + "rpt.dbf")});
    return;
  }
  auto rows = rows_from_item(calc2array(stem + ".dbf", stem + "calc.dbf"));
  if (!rows) return;
  Item tree = perc2tree(std::move(*rows));
  // The bootstrap changes the tree in place, so it must run before drawing. It is skipped with
  // fewer than one iteration.
  if (s.bootstrap && s.bootstrapIterations >= 1) bootstrap_tree(stem + ".dbf", tree, s.bootstrapIterations);
  shell::status_text("Drawing tree - please wait...");
  draw_tree(tree, nameOf(stem));
}

void registerWholeFamilyFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"ONECOUNT_UI", fnOnecountUi, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
