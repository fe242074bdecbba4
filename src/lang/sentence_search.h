// The state of one parse of the sentence parser (sentence_parser.h) and its
// steps: the agreement of reading pairs (sentence_agreement.cpp) and the
// building of trees (sentence_trees.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lang/relation_list.h"
#include "lang/sentence_parser.h"

namespace lang {

// The elements of a reading, 0-based.
enum ReadingSlot {
  kForm, kLemma, kPart, kGender, kAnimacy, kAspect, kTransitivity, kCase, kNumber, kVoice, kMood, kTense,
  kPerson, kRelations, kFunction
};

class SentenceSearch {
 public:
  SentenceSearch(SentenceReadings words, bool verbSeen, const ParseRequest& request);
  ParseOutcome run();

  // Agreement of reading r1 of word w1 (the word whose relations are being
  // sought) and reading r2 of word w2; records the relations their features
  // allow. True ends the search for w1 after word w2. Words and readings
  // are 0-based here and 1-based in entries.
  bool agree(int w1, int r1, int w2, int r2);

  // Coordination of A (w1, r1) and B (w2, r2) through a conjunction between
  // them; records conj (A to the conjunction) and coord (the conjunction to
  // B) when asked.
  bool checkConj(int w1, int r1, int w2, int r2, bool record);

  // Records a relation; the answer is the one agree gives for it.
  bool record(std::string name, int headW, int headR, int depW, int depR);

  // Builds the trees rooted in the finite verbs; true when a tree was
  // completed (or the requested one found).
  bool finalize();

 private:
  Reading& at(int w, int r) { return words_[w][r]; }
  int wordCount() const { return static_cast<int>(words_.size()); }
  bool lastReading(int w, int r) const { return r + 1 == static_cast<int>(words_[w].size()); }

  void agreementPhase();
  bool tryWord(int w, int other);
  bool relax();

  // agree's rules by the part of speech of A.
  bool agreeAdjectival(int w1, int r1, int w2, int r2);
  bool agreePreposition(int w1, int r1, int w2, int r2);
  bool agreeVerb(int w1, int r1, int w2, int r2);
  bool agreeNominal(int w1, int r1, int w2, int r2);
  bool agreePossessive(int w1, int r1, int w2, int r2);
  // The subject relation of a verb and a nominative nominal, when their
  // number, person and gender allow it; nullopt when they do not.
  std::optional<bool> subject(int verbW, int verbR, int nounW, int nounR);
  // Object relations of a verb and a nominal in a case other than the
  // nominative.
  std::optional<bool> object(int verbW, int verbR, int nounW, int nounR, bool answerFalse);
  // Coordinated nominals: numbers made "sp"/"p", possessives switched off.
  void conjPoss(int w1, int r1, int w2, int r2);
  // A subject or accusative object relation gets its S/W suffix; a weak one
  // beside a strong one is refused (the noun's case then marked), a strong
  // one removes the weak ones.
  bool strongWeak(std::string& name, int headW, int headR, int depW, int depR);
  void delFunc(int headW, int headR, const std::string& name);

  // Tree building.
  bool findHost(const Reading& r) const;
  bool reachesEveryWord(NodeNumber root);
  void attrib(NodeNumber node);
  void plusCheck(size_t tree, const std::string& entry);
  bool addCheck(size_t tree, const std::string& entry, std::string_view rel);
  void addTree(std::string tree);
  void countIfComplete(const std::string& tree);

  SentenceReadings words_, copy_;
  bool verbSeen_;
  ParseRequest request_;
  ParseDeadline deadline_;
  size_t readingLimit_, mostReadings_ = 0;

  bool strict_ = true;
  bool possAllowed_ = true, objAllowed_ = true, prepAllowed_ = true;  // per word
  bool conjSeen_ = false;
  bool prepBlocksCoord_ = true;
  bool everyWordHosted_ = true;
  bool copulaAllowed_ = true, copulaAdded_ = false;

  // Tree building of a pass.
  std::vector<std::string> trees_;
  std::vector<NodeNumber> extending_;  // the nodes being extended, outermost first
  bool treeCompleted_ = false;
  bool resultKnown_ = false;
  bool timedOut_ = false;
  long completeTrees_ = 0;
  std::optional<NodeNumber> conjNode_;
  ParseOutcome outcome_;
};

}  // namespace lang
