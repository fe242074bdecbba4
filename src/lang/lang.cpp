#include "lang/lang.h"

namespace lang {

void registerLang() {
  registerWordFunctions();
  registerParadigmTableFunctions();
  registerDictionaryFunctions();
  registerAnalyserFunctions();
  registerSimilarityFunctions();
  registerTextLevelFunctions();
}

}  // namespace lang
