// The language-analysis functions reachable from expressions, scripts and
// plug-ins.
#pragma once

namespace lang {
// Registers every script-level function of the language analysis.
void registerLang();

// The parts of it, each registering one family of functions.
void registerWordFunctions();           // word filters, stress, fleeting vowels
void registerParadigmTableFunctions();  // the irregular paradigm table
void registerDictionaryFunctions();     // the morphological dictionaries
void registerAnalyserFunctions();       // the Russian analyser and the noun paradigm generator
void registerAnalysisStepFunctions();   // the analysers' steps one by one
void registerSimilarityFunctions();     // comparison of glosses and forms
void registerHypothesisFunctions();     // the hypotheses for unlisted words
void registerTextLevelFunctions();      // text analysis, spell marking, hyphenation
void registerParserFunctions();         // the sentence parser's tree strings
}  // namespace lang
