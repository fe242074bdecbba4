/*
 * Steps the user through three choice lists (source form, accent, hypothesis) using only the
 * Services callbacks: open fills list 0, next fetches the following stage's list from the
 * selections made so far, and at stage 2 asks for the paradigm instead. Back and cancel clear the
 * current stage. Save stores the three choices and closes, but only at stage 2.
 */
#include "lang/morpho_wizard.h"

namespace lang {

MorphoWizard::MorphoWizard(LegacyText word, Services services)
    : word_(std::move(word)), services_(std::move(services)) {}

bool MorphoWizard::open() {
  stage_ = 0;
  lists_[0] = services_.choices(0, 0, 0, 0);
  selections_[0] = lists_[0].empty() ? -1 : 0;
  return !lists_[0].empty();
}

void MorphoWizard::select(int i, int row) {
  if (i < 0 || i > 2) return;
  if (row >= 0 && static_cast<size_t>(row) < lists_[i].size()) selections_[i] = row;
}

const char* MorphoWizard::title() const {
  switch (stage_) {
    case 1: return "Choose the correct accent";
    case 2: return "Choose the correct hypothesis";
    default: return "Choose the correct source form";
  }
}

void MorphoWizard::next() {
  if (closed_) return;
  if (stage_ == 2) {
    LegacyText text = services_.paradigm(option(0), option(1), option(2));
    if (text.empty()) services_.message("No paradigm available...", "Morphology");
    else services_.showResult(text);
    return;
  }
  int nextStage = stage_ + 1;
  // Selections go to the services 1-based, with 0 for none. s1 is 0 until stage 1 is reached, and
  // s2 is always passed as 0.
  int s0 = option(0), s1 = stage_ >= 1 ? option(1) : 0;
  std::vector<LegacyText> choices = services_.choices(nextStage, s0, s1, 0);
  // An empty list leaves the stage, the lists and the selections as they were.
  if (choices.empty()) {
    services_.message("Oops! An invalid variant...", "Morphology");
    return;
  }
  stage_ = nextStage;
  lists_[stage_] = std::move(choices);
  selections_[stage_] = 0;
}

// The result is false at every stage. Only cancel at stage 0 reports that the wizard is to close.
bool MorphoWizard::back() {
  if (stage_ == 0) return false;
  lists_[stage_].clear();
  selections_[stage_] = -1;
  --stage_;
  return false;
}

bool MorphoWizard::cancel() {
  if (stage_ > 0) return back();
  closed_ = true;
  return true;
}

void MorphoWizard::save() {
  if (closed_ || stage_ != 2) return;
  services_.save(option(0), option(1), option(2));
  closed_ = true;
}

}  // namespace lang
