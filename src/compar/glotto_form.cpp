/*
 * Builds the glottochronology setting items that the comparative forms share, and writes what the
 * user chose back through the script-level GLOTTOCHRONOLOGY_METHOD function. addSettingsItems
 * appends method and rate items, plus list length, rank limit and number limit when limits are
 * wanted, and answers the index of the method item. storeSettings later reads the form's values
 * from that same index in the same order, so the two must be called with the same limits flag. The
 * method item's handler rewrites or greys the rate item right after it, and each limit item checks
 * itself against the list-length item one or two places back.
 */
#include "compar/glotto_form.h"

#include <cstdlib>

#include "compar/glotto_settings.h"
#include "compar/table_access.h"
#include "db/table_layout.h"
#include "runtime/core/registry.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using shell::Dialog;
using shell::DialogItem;
using shell::ValueCell;

// The drop-down choices of generatorItem, offered in this order.
constexpr const char* kGenerators[] = {"Mersenne Twister PRNG", "MSVCRT rand()"};

// The method item's choice: Standard and Root take the Standard rate,
// Swadesh its own; Experimental computes the rate, so the item goes grey.
void methodChanged(Dialog& d, size_t i, ValueCell& cell) {
  // An unknown method name, or a method item with nothing after it, leaves the form unchanged; the
  // rate item is taken to be at i + 1, where addSettingsItems puts it.
  std::optional<Method> m = methodFromName(cell.text);
  if (!m || i + 1 >= d.items().size()) return;
  if (*m == Method::Experimental) {
    d.enableItem(i + 1, false);
    return;
  }
  ValueCell rate;
  // Rates are kept as fractions and shown per 1000 years, so a Swadesh rate of 0.14 is written as
  // 14.
  rate.number = (*m == Method::Swadesh ? glotto().swadeshRate : glotto().standardRate) * 100;
  d.enableItem(i + 1, true);
  d.writeItem(i + 1, rate);
}

// A limit item: 1 .. the list length chosen `back` items before it.
shell::Validator withinListLength(size_t back) {
  return [back](ValueCell& cell, Dialog& d, size_t i) {
    // The list-length item sits `back` places earlier, and an index too small to reach it fails.
    // With that item reading "100", a value of 101 is rejected and 1 to 100 pass.
    if (i < back) return false;
    long length = std::atol(d.readItem(i - back).text.c_str());
    return cell.integer >= 1 && cell.integer <= length;
  };
}

ValueCell textCell(std::string text) {
  ValueCell c;
  c.text = std::move(text);
  return c;
}
ValueCell integerCell(long v) {
  ValueCell c;
  c.integer = static_cast<int32_t>(v);
  return c;
}

}  // namespace

// AUTO being on turns off both extra methods: autoOn() true gives {false, false}.
MethodChoice defaultMethodChoice() { return {!autoOn(), !autoOn()}; }

size_t addSettingsItems(std::vector<DialogItem>& items, MethodChoice methods, bool limits) {
  const GlottoSettings& s = glotto();
  shell::ItemExtra choices;
  choices.choices = {"Standard", "Swadesh"};
  if (methods.experimental) choices.choices.push_back("Experimental");
  if (methods.root) choices.choices.push_back("Root");
  // The caller passes this index back to storeSettings.
  size_t first = items.size();
  items.push_back(
      shell::dialog_item_new(shell::DI_LIST, "Method: ", textCell(methodName(s.method)), choices, {}, methodChanged));
  ValueCell rate;
  // currentRate() may read the configuration's RATE key on this first use.
  rate.number = currentRate() * 100;
  items.push_back(shell::dialog_item_new(shell::DI_NUMBER, "Replacement rate (words per 1000 years): ", rate));
  if (!limits) return first;
  shell::ItemExtra lengths;
  lengths.choices = {"100", "110"};
  items.push_back(shell::dialog_item_new(shell::DI_LIST, "Stability ranks (1-100 or 1-110)",
                                         textCell(std::to_string(s.listLength)), lengths));
  items.push_back(shell::dialog_item_new(shell::DI_INTEGER, "Process meanings until rank: ", integerCell(s.rankLimit),
                                         {}, withinListLength(1)));
  items.push_back(shell::dialog_item_new(shell::DI_INTEGER, "Process until number: ",
                                         integerCell(static_cast<long>(s.numberLimit)), {}, withinListLength(2)));
  return first;
}

DialogItem generatorItem() {
  shell::ItemExtra choices;
  choices.choices = {kGenerators[0], kGenerators[1]};
  return shell::dialog_item_new(shell::DI_LIST, "Random number generator", textCell(glotto().generator), choices);
}

void storeSettings(const std::vector<ValueCell>& v, size_t first, bool limits) {
  // When there are fewer values than expected, nothing is stored. The layout is: first is the
  // method text, first + 1 the rate in percent, first + 2 the list length as text, first + 3 the
  // rank, and first + 4 the number.
  if (first + (limits ? 5 : 2) > v.size()) return;
  std::vector<xb::Item> args{xb::Item::string(v[first].text), xb::Item::number(v[first + 1].number, 2)};
  if (limits) {
    // The list length comes from a drop-down, so it arrives as text and is parsed.
    args.push_back(xb::Item::integer(std::atol(v[first + 2].text.c_str())));
    args.push_back(xb::Item::integer(v[first + 3].integer));
    args.push_back(xb::Item::integer(v[first + 4].integer));
  }
  // Storing through the registered function applies its clamping and its GLOTTO_ACTIVATE call.
  xb::callByName("GLOTTOCHRONOLOGY_METHOD", args);
}

std::string mainWindowTable() {
  // With windows: the table of the active frame, the one the command came
  // from. Work area 1 holds the table a view touched last, which may be
  // another window's, or none after a command closed it.
  if (std::optional<xb::Item> f = shell::call_registered("LXCURRENTFILE"); f && f->isString()) {
    const std::string file = f->asString();
    // A file name that does not look like a DBF table gives "", with no fall-back to work area 1.
    return !file.empty() && db::file_looks_like_dbf(file) ? file : std::string();
  }
  xb::rdd::WorkArea* a = areaAt(1);
  return a ? tablePath(*a) : std::string();
}

}  // namespace lexmere::compar
