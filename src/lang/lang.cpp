#include "lang/lang.h"

namespace lang {

void registerLang() {
  registerWordFunctions();
  registerParadigmTableFunctions();
  registerDictionaryFunctions();
  registerAnalyserFunctions();
  registerSimilarityFunctions();
  registerHypothesisFunctions();
  registerTextLevelFunctions();
  registerParserFunctions();
}

}  // namespace lang
