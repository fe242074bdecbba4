/*
 * Handles F9 on a word. morphoLookup converts the marked word, asks GRAMMAR_STAGE for its analysis
 * and sorts the answer into a report, the wizard or the user dictionary prompt. The other
 * functions serve those paths: morphoWriteReport renders an answer with reportText into a new
 * temporary file, morphoAskTranslation collects a source form and translation for DICTWRITE, and
 * grammarStageServices wraps GRAMMAR_STAGE calls for the wizard's stages. The service lambdas each
 * capture their own copy of the word, so they do not depend on the caller's string staying alive.
 */
#include "lang/morpho_lookup.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "lang/morpho_report.h"
#include "lang/word_filters.h"
#include "shell/bridge.h"
#include "shell/bridge_wrappers.h"
#include "shell/dialog_model.h"
#include "shell/paths.h"
#include "text/encoding_registry.h"
#include "text/string_functions.h"

namespace lang {

namespace {

// An answer whose first byte is this mark is a word the analyser does not know; the byte after it
// decides between wizard and prompt.
constexpr char kUnknownWord = '\x10';

// GRAMMAR_STAGE's answer as text; anything else counts as no answer.
LegacyText stageText(const xb::Item& r) { return r.isString() ? LegacyText(r.str()) : LegacyText(); }

// Loops until every byte is out, resuming after a partial write and retrying a call interrupted by
// a signal. A write that reports zero bytes, or fails for any reason but EINTR, ends the loop with
// false and leaves errno to the caller.
bool writeAll(int fd, LegacyView bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

MorphoLookup morphoLookup(std::string_view markedWord) {
  MorphoLookup out;
  // The word at a caret that stands on a blank runs from that blank to the
  // next word's end: F9 on a blank does nothing.
  if (markedWord.starts_with(' ') || markedWord.starts_with('\t')) return out;
  // The view need not end in a NUL, so it is copied into a buffer that does before rusf_convert
  // reads it as a C string.
  std::vector<char> buffer(markedWord.begin(), markedWord.end());
  buffer.push_back('\0');
  out.word = rusf_convert(buffer.data());
  // A word that converts to nothing or fails is_alpha leaves the outcome at Nothing and the result
  // empty.
  if (out.word.empty() || !lexmere::text::is_alpha(out.word)) return out;
  // An answer that is not a string becomes an empty text, which the test below files as a report.
  out.result = stageText(lexmere::shell::prg_grammar_stage(out.word, -1, 0, 0, 0));
  // Example: an empty answer or one not starting with 0x10 gives Report; 0x10 followed by a byte
  // of 0x80 or above (a legacy Cyrillic byte) gives Wizard; 0x10 alone or followed by an ASCII
  // byte gives Prompt.
  if (out.result.empty() || out.result[0] != kUnknownWord)
    out.outcome = MorphoOutcome::Report;
  else if (out.result.size() > 1 && byteAt(out.result, 1) >= 0x80)
    out.outcome = MorphoOutcome::Wizard;
  else
    out.outcome = MorphoOutcome::Prompt;
  return out;
}

// Both fields refuse empty input through validate_not_empty, so DICTWRITE never gets an empty
// source form or translation; an empty optional from dialog_run counts as cancel.
bool morphoAskTranslation(LegacyView word) {
  using namespace lexmere::shell;
  ValueCell preset;
  preset.text = std::string(word);
  std::vector<DialogItem> items{dialog_item_new(DI_TEXT, "&Source form", preset, {}, validate_not_empty),
                                dialog_item_new(DI_TEXT, "&Translation", {}, {}, validate_not_empty)};
  auto v = dialog_run("Enter translation to save to the user dictionary", "morpho.htm", std::move(items));
  if (!v) return false;
  // The dialog's values come back in field order: element 0 is the source form, element 1 the
  // translation.
  prg_call("DICTWRITE", "CC", v->at(0).text, v->at(1).text);
  return true;
}

std::optional<std::string> morphoWriteReport(LegacyView result, std::string* error) {
  // Each report has a file of its own: an open report frame keeps its file
  // while later ones are written.
  std::string pattern = lexmere::shell::path_temp("_morpho_XXXXXX.txt");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps keeps the last four bytes (".txt") as a suffix, replaces the six Xs and creates the
  // file exclusively, so two reports never share a name.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  // Columns are laid out with a scale built from the default encoding's size.
  const bool written = writeAll(fd, reportText(result, ColumnScale(lexmere::text::encoding_default_size())));
  // close may overwrite errno, so the write's error is kept first: a failed write reports the
  // saved value, a failed close its own.
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    if (error) *error = std::strerror(written ? errno : saved);
    ::unlink(name.data());
    return std::nullopt;
  }
  // Only this run's report frames read it.
  lexmere::shell::temp_remove_at_exit(name.data());
  return std::string(name.data());
}

MorphoWizard::Services grammarStageServices(const LegacyText& word, std::function<void(LegacyView)> showResult,
                                            std::function<void(const char*, const char*)> message) {
  using lexmere::shell::prg_grammar_stage;
  MorphoWizard::Services s;
  // Stage and the three selections are passed straight through; an array answer becomes its
  // strings (a non-string element an empty one), any other answer an empty list.
  s.choices = [word](int stage, int s0, int s1, int s2) {
    xb::Item r = prg_grammar_stage(word, stage, s0, s1, s2);
    std::vector<LegacyText> out;
    if (r.isArray())
      for (const xb::Item& e : r.elements()) out.emplace_back(e.isString() ? e.str() : std::string());
    return out;
  };
  // Stage 3 answers the paradigm for the three selections; a non-string answer gives an empty
  // text.
  s.paradigm = [word](int s0, int s1, int s2) { return stageText(prg_grammar_stage(word, 3, s0, s1, s2)); };
  // Stage 4 is called for the save and its answer is dropped.
  s.save = [word](int s0, int s1, int s2) { prg_grammar_stage(word, 4, s0, s1, s2); };
  s.showResult = std::move(showResult);
  s.message = std::move(message);
  return s;
}

}  // namespace lang
