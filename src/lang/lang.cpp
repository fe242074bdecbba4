/*
 * Registers the whole language analysis by calling each family's registration function declared in
 * lang.h, one after another.
 */
#include "lang/lang.h"

namespace lang {

void registerLang() {
  registerWordFunctions();
  registerParadigmTableFunctions();
  registerDictionaryFunctions();
  registerAnalyserFunctions();
  registerAnalysisStepFunctions();
  registerSimilarityFunctions();
  registerHypothesisFunctions();
  registerTextLevelFunctions();
  registerParserFunctions();
}

}  // namespace lang
