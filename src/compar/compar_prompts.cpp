/*
 * Script-callable prompts built on the shell dialog model. Each helper builds a one-item form,
 * runs it with dialog_run and reads its single cell back, answering "" or nothing when dialog_run
 * returns nothing. The fn wrappers turn script arguments (strings, arrays of choices, code blocks)
 * into C++ values and back. scriptValidator lets a script block act as a dialog validator, and
 * BOVEREXIST gives scripts a native block around acceptNewFileName.
 */
#include "compar/compar_prompts.h"

#include <cctype>

#include "compar/compar_messages.h"
#include "compar/glotto_form.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;

ValueCell textCell(std::string text) {
  ValueCell c;
  c.text = std::move(text);
  return c;
}

// A script validator block {|value, hDlg, index| ...} as a form validator.
shell::Validator scriptValidator(const Item& block) {
  // A non-block argument, such as NIL, gives an empty Validator, the same as askFileName's
  // default.
  if (!block.isBlock()) return {};
  return [block](ValueCell& cell, shell::Dialog& d, size_t i) {
    // The block gets the cell's text, the dialog handle and the item index; only a logical true
    // result accepts, and any other result, including NIL, refuses.
    const Item args[] = {Item::string(cell.text), Item::integer(d.handle()), Item::integer(static_cast<int64_t>(i))};
    Item r = xb::evalBlock(block, args);
    return r.isLogical() && r.asLogical();
  };
}

std::vector<std::string> choicesOf(const Item& a) {
  std::vector<std::string> out;
  // Non-string elements become "" so that positions stay aligned with the script array, which
  // SCREENMENU's answer depends on.
  for (const Item& c : a.elements()) out.push_back(c.isString() ? c.asString() : std::string());
  return out;
}

Item fnAskFname(xb::Args& a) {
  // The third argument is the filter when it is a string, otherwise "*.dbf"; the fourth may be a
  // validator block.
  return Item::string(askFileName(std::string(a.strAt(0)), std::string(a.strAt(1)),
                                  a.isString(2) ? std::string(a.strAt(2)) : "*.dbf", scriptValidator(a[3])));
}

Item fnChooseFrom(xb::Args& a) {
  auto c = chooseFrom(std::string(a.strAt(0)), std::string(a.strAt(1)), choicesOf(a[2]));
  return c ? Item::string(*c) : Item();
}

// SCREENMENU(title, choices): the position of the choice, 0 on Cancel; a
// missing title reuses the last one.
Item fnScreenMenu(xb::Args& a) {
  // lastTitle persists across calls; a first call without a title uses "", and the title also
  // serves as the prompt.
  static std::string lastTitle;
  if (a.isString(0)) lastTitle = std::string(a.strAt(0));
  std::vector<std::string> choices = choicesOf(a[1]);
  auto c = chooseFrom(lastTitle, lastTitle, choices);
  if (!c) return Item::integer(0);
  // The position is found by text and is 1-based, so with duplicate choices the first equal one
  // wins: picking the third item of {"a","b","a"} answers 1.
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == *c) return Item::integer(static_cast<int64_t>(i + 1));
  return Item::integer(0);
}

Item fnArequest(xb::Args& a) { return Item::string(askText(std::string(a.strAt(0)))); }

Item fnValidLangList(xb::Args& a) { return Item::logical(a.isString(0) && validLanguageList(a.strAt(0))); }

Item fnBoverExist(xb::Args&) {
  return shell::make_native_block(
      [](std::span<const Item> args) {
        // A missing or non-string argument answers false without any prompt.
        return Item::logical(!args.empty() && args[0].isString() && acceptNewFileName(args[0].asString()));
      },
      "{|cName| BOVEREXIST }");
}

}  // namespace

std::string askFileName(const std::string& prompt, const std::string& help, const std::string& filter,
                        shell::Validator validator) {
  shell::ItemExtra extra;
  extra.filter = filter;
  // The file item starts with the main window's table.
  std::vector<shell::DialogItem> items{shell::dialog_item_new(shell::DI_FILE, prompt, textCell(mainWindowTable()),
                                                              extra, std::move(validator))};
  auto v = shell::dialog_run(prompt, help, std::move(items));
  return v ? v->at(0).text : std::string();
}

std::optional<std::string> chooseFrom(const std::string& title, const std::string& prompt,
                                      const std::vector<std::string>& choices) {
  shell::ItemExtra extra;
  extra.choices = choices;
  std::vector<shell::DialogItem> items{
      shell::dialog_item_new(shell::DI_LIST, prompt, textCell(choices.empty() ? "" : choices[0]), extra)};
  auto v = shell::dialog_run(title, "", std::move(items));
  if (!v) return std::nullopt;
  return v->at(0).text;
}

std::string askText(const std::string& prompt, const std::string& help) {
  std::vector<shell::DialogItem> items{shell::dialog_item_new(shell::DI_TEXT, prompt, {})};
  auto v = shell::dialog_run(prompt, help, std::move(items));
  return v ? v->at(0).text : std::string();
}

// "abc,def" passes; "abc," fails because the part after the comma is empty; "" fails; "abc, def"
// fails because " def" has four characters. isalpha gets an unsigned char so bytes above 127 stay
// valid arguments.
bool validLanguageList(std::string_view text) {
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (part.size() != 3) return false;
    for (char c : part)
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool acceptNewFile(ValueCell& cell, shell::Dialog&, size_t) { return acceptNewFileName(cell.text); }

bool acceptNewFileName(const std::string& name) {
  if (name.empty()) return false;
  // The overwrite question comes up when either name or name + ".dbf" exists, and only Yes
  // accepts.
  if (!shell::path_exists(name) && !shell::path_exists(name + ".dbf")) return true;
  return showMessage("File " + name + " exists, overwrite?", name, xb::Buttons::YesNo, xb::Icon::Question) ==
         xb::ID_YES;
}

void registerPromptFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"ASKFNAME", fnAskFname, xb::kSideEffect},      {"CHOOSEFROM", fnChooseFrom, xb::kSideEffect},
      {"SCREENMENU", fnScreenMenu, xb::kSideEffect},  {"AREQUEST", fnArequest, xb::kSideEffect},
      {"VALIDLANGLIST", fnValidLangList},             {"BOVEREXIST", fnBoverExist},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
