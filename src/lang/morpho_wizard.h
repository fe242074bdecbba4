// The logic of the "Word not in dictionary" wizard, apart from its window:
// the stage (0 source form, 1 accent, 2 hypothesis), the three choice lists
// and their selections, the title line, and which buttons show. The window
// layer draws this state and forwards the user's actions.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "lang/legacy_text.h"

namespace lang {

class MorphoWizard {
 public:
  // Ids of the controls.
  static constexpr int kFirstList = 20, kBack = 30, kNext = 31, kSave = 32;

  struct Services {
    // GRAMMAR_STAGE(word, .T., LF, stage, s0, s1, s2): the choices, or the
    // paradigm (stage 3); an empty list when there is none.
    std::function<std::vector<LegacyText>(int stage, int s0, int s1, int s2)> choices;
    std::function<LegacyText(int s0, int s1, int s2)> paradigm;
    std::function<void(int s0, int s1, int s2)> save;
    std::function<void(LegacyView report)> showResult;       // the paradigm as a report
    std::function<void(const char* text, const char* title)> message;
  };

  MorphoWizard(LegacyText word, Services services);

  // Fills list 0; false when the word has no source form at all.
  bool open();
  void next();  // Next / View paradigm, Enter, a double click
  // Back; Esc and Cancel go back too and close at stage 0. Answers whether
  // the wizard is to close.
  bool back();
  bool cancel();
  void save();  // stores the word; the wizard then closes
  bool closed() const { return closed_; }

  int stage() const { return stage_; }
  const std::vector<LegacyText>& list(int i) const { return lists_[i]; }
  int selection(int i) const { return selections_[i]; }  // 0-based, -1 none
  void select(int i, int row);
  const char* title() const;
  const char* nextCaption() const { return stage_ == 2 ? "&View paradigm" : "&Next >>"; }
  bool backEnabled() const { return stage_ > 0; }
  bool saveShown() const { return stage_ == 2; }
  bool listShown(int i) const { return i <= stage_; }
  bool listEnabled(int i) const { return i == stage_; }
  const LegacyText& word() const { return word_; }

 private:
  int option(int i) const { return i <= stage_ && selections_[i] >= 0 ? selections_[i] + 1 : 0; }

  LegacyText word_;  // a string of its own length, however long the word
  Services services_;
  int stage_ = 0;
  bool closed_ = false;
  std::array<std::vector<LegacyText>, 3> lists_;
  std::array<int, 3> selections_{-1, -1, -1};
};

}  // namespace lang
