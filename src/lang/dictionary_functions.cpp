// Script-level access to the morphological dictionaries of the process.
#include "lang/dictionary_installation.h"
#include "lang/lang.h"
#include "lang/user_dictionary.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

// DICTINIT(word, @file, latin): the header line of the word's letter group
// (0 when it has none); the full name of the dictionary file to open goes
// into the second argument.
Item fnDictinit(Args& a) {
  auto lang = a.logAt(2) ? DictionaryLanguage::English : DictionaryLanguage::Russian;
  DictionaryInstallation::LetterGroup g = DictionaryInstallation::process().letterGroup(a.strAt(0), lang);
  a.setRef(1, Item::string(g.file));
  return xb::num(g.line);
}

// DICTWRITE(word, type text): appends the word to the user dictionary; .T.
// when written. A refusal is shown to the user.
Item fnDictwrite(Args& a) {
  std::string why;
  if (writeUserEntry(DictionaryInstallation::process().directory(), a.strAt(0), a.strAt(1), &why)) return xb::lgc(true);
  xb::host().messageBox(why, "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
  return xb::lgc(false);
}

constexpr xb::FuncDef kFunctions[] = {
    {"DICTINIT", fnDictinit},
    {"DICTWRITE", fnDictwrite, xb::kSideEffect},
};

}  // namespace

void registerDictionaryFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
