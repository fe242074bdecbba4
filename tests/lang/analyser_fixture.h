// The analyser's test lexicon (tests/fixtures/lang/lexicon.txt) installed in
// the one-file layout (NEW) and the per-letter layout (OLD), and helpers to
// read the analyser's results in the tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary_generator.h"
#include "lang/word_analyser.h"

namespace lang::test {

struct Lexicon {
  LemmaList list;
  TempDir root;
  std::map<DictionaryFormat, std::string> dirs;

  // The headwords of the nouns, adjectives and other words of the list
  // (first entry of each), and those of the verbs.
  std::vector<LegacyText> headwords() const;
  std::vector<LegacyText> verbs() const;
  // Installed once for the test program.
  static const Lexicon& instance();
};

// CP866 (with the legacy stressed vowels read as their plain letters) to
// UTF-8, for messages and outside programs.
std::string utf8FromLegacy(LegacyView s);
// The same with "ё" kept: the code page's letter, the legacy stressed byte
// and the display notation ("е" + 0xBC) all read as "ё".
std::string utf8KeepingYo(LegacyView s);

// An expected part of a paradigm text in its plain-text notation: the
// legacy stressed "ё" written as the code page's own letter (its "'"
// follows in the expected text).
LegacyText plusNotation(LegacyView expected);

// Runs the analyser on an installation of the lexicon.
AnalyserResult analyse(DictionaryFormat format, LegacyView word, OutputMode mode, LegacyView separator = "\r\n",
                       bool paradigms = false);

// Paradigm texts read back: (code, form) per variant, stress marks removed,
// "ё" read as "е".
struct ParadigmForm {
  std::string code;
  LegacyText form;
};
std::vector<ParadigmForm> readParadigmText(LegacyView text);

// Registers the table driver and the language functions once.
void prepareRuntime();

// Makes the lexicon's one-file installation the dictionary of this process
// (the configuration key DICTIONARY), for the functions that use the
// process's installation. Every test of the program that does so shares it.
// Answers whether the process's installation is that one.
bool useLexiconForTheProcess();

// A dialect expression for a legacy text: CHR(n)+CHR(n)...
std::string chrs(LegacyView s);

// Runs lxrun with the configuration file and the expressions; answers the
// printed lines (the values of the expressions, one a line) and fails the
// test when lxrun does not end well.
std::vector<std::string> runLxrun(const std::string& config, const std::vector<std::string>& expressions);

// The expression's value with CR and LF written as "<CR>" and "<LF>", so
// that one value is one printed line; `unshown` reads such a line back.
std::string shown(const std::string& expression);
std::string unshown(std::string line);

// What the log receives while `action` runs.
std::string logDuring(const std::function<void()>& action);

}  // namespace lang::test
