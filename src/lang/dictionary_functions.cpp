// Script-level access to the morphological dictionaries of the process.
#include "lang/dictionary_installation.h"
#include "lang/lang.h"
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

constexpr xb::FuncDef kFunctions[] = {
    {"DICTINIT", fnDictinit},
};

}  // namespace

void registerDictionaryFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
