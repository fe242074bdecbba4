#include "lang/lang.h"

namespace lang {

void registerLang() {
  registerWordFunctions();
  registerParadigmTableFunctions();
  registerDictionaryFunctions();
  registerAnalyserFunctions();
}

}  // namespace lang
