// The passes of a parse: relations are sought between all reading pairs,
// then trees built; a pass that builds none relaxes one rule for the next,
// the number of readings per word being raised last.
#include "lang/sentence_parser.h"

#include <algorithm>

#include "lang/sentence_search.h"

namespace lang {

namespace {

// The implicit copula of a sentence without a verb.
Reading copula() {
  Reading r;
  r[kForm] = r[kLemma] = "/есть/"_ru;
  r[kPart] = "v.";
  r[kVoice] = "act.";
  r[kMood] = "ind.";
  r[kTense] = "p.";
  r[kFunction] = "предик."_ru;
  return r;
}

}  // namespace

SentenceSearch::SentenceSearch(SentenceReadings words, bool verbSeen, const ParseRequest& request)
    : words_(std::move(words)),
      verbSeen_(verbSeen),
      request_(request),
      deadline_(request.seconds, request.now),
      readingLimit_(static_cast<size_t>(std::max(1L, request.readings))) {
  for (const auto& w : words_) mostReadings_ = std::max(mostReadings_, w.size());
}

ParseOutcome SentenceSearch::run() {
  copy_ = words_;
  for (;;) {
    deadline_.restart();
    for (auto& w : words_)
      if (w.size() > readingLimit_) w.resize(readingLimit_);
    if (!verbSeen_ && copulaAllowed_ && !copulaAdded_) {
      words_.push_back({copula()});
      copulaAdded_ = true;
    }
    agreementPhase();
    if (finalize() || resultKnown_) {
      outcome_.parsed = true;
      break;
    }
    if (!relax()) break;
  }
  outcome_.words = std::move(words_);
  return std::move(outcome_);
}

void SentenceSearch::agreementPhase() {
  for (int w = 0; w < wordCount(); ++w) {
    possAllowed_ = objAllowed_ = prepAllowed_ = true;
    bool found = false;
    for (int other = w + 1; other < wordCount() && !found; ++other) found = tryWord(w, other);
    if (found) continue;
    possAllowed_ = objAllowed_ = prepAllowed_ = true;
    for (int other = w - 1; other >= 0 && !found; --other) found = tryWord(w, other);
  }
}

// Every reading pair of the two words goes through agree, since it records
// as it goes; answers whether any pair agreed.
bool SentenceSearch::tryWord(int w, int other) {
  bool any = false;
  for (int r1 = 0; r1 < static_cast<int>(words_[w].size()); ++r1)
    for (int r2 = 0; r2 < static_cast<int>(words_[other].size()); ++r2)
      if (agree(w, r1, other, r2)) any = true;
  return any;
}

bool SentenceSearch::relax() {
  if (conjSeen_ && prepBlocksCoord_) {
    prepBlocksCoord_ = false;
  } else if (!everyWordHosted_ && copulaAllowed_) {
    copulaAllowed_ = false;
  } else if (strict_) {
    strict_ = false;
  } else if (verbSeen_) {
    verbSeen_ = false;
  } else if (readingLimit_ < mostReadings_) {
    words_ = copy_;
    copulaAllowed_ = true;
    copulaAdded_ = false;
    ++readingLimit_;
  } else {
    return false;
  }
  return true;
}

ParseOutcome parseSentence(SentenceReadings words, bool verbSeen, const ParseRequest& request) {
  if (words.empty()) return {};
  return SentenceSearch(std::move(words), verbSeen, request).run();
}

std::string parseDiagnostic(const SentenceReadings& words) {
  std::string out = "<<";
  for (const auto& w : words)
    for (const Reading& r : w) out += r[kForm] + " [" + r[kRelations] + "] ";
  return out + ">>";
}

}  // namespace lang
