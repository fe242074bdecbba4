/*
 * Runs the F9 morphology command in a rich-edit control. The hook installed by
 * installMorphoWindows finds the word at the caret or in the selection, selects it and passes its
 * marked-up text to morpho_analyse_word. That function asks morphoLookup and acts on the outcome:
 * a report written to a file and opened as HTML in a text frame, the wizard window, a translation
 * prompt, or nothing.
 */
#include "lang/gui/morpho_windows.h"

#include "lang/caret_word.h"
#include "lang/gui/morpho_wizard_window.h"
#include "lang/morpho_lookup.h"
#include "shell/gui/frame.h"
#include "shell/gui/shell_services.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/text_document.h"
#include "text/text_writer.h"
#include "ui/message_box.h"

namespace lang::gui {

using lexmere::gui::LxFrame;
using lexmere::textgui::RichEdit;

namespace {

// The characters of [start, end) of a control as code points.
std::u32string codePoints(const RichEdit& c, long start, long end) {
  // Offsets from caretWord and selectedWord count characters, so the UTF-8 text is converted to
  // UCS-4. The glib buffer is released once it has been copied.
  const std::string utf8 = c.chars(start, end);
  glong count = 0;
  gunichar* codes = g_utf8_to_ucs4_fast(utf8.data(), glong(utf8.size()), &count);
  std::u32string out(codes, codes + count);
  g_free(codes);
  return out;
}

// Selects the word F9 analyses, the one at the caret or the selection
// without the punctuation around it, and answers it as marked-up text;
// nothing when there is no word there.
std::optional<std::string> selectWordToAnalyse(RichEdit& c) {
  auto [start, end] = c.selection();
  long base = start;
  std::optional<WordRange> word;
  // With no selection the whole line around the caret is searched, with the caret given relative
  // to the line's start.
  if (start == end) {
    GtkTextIter lineStart, lineEnd;
    gtk_text_buffer_get_iter_at_offset(c.buffer(), &lineStart, int(start));
    lineEnd = lineStart;
    gtk_text_iter_set_line_offset(&lineStart, 0);
    // forward_to_line_end on an iterator already at a line end moves to the next line's end, hence
    // the guard.
    if (!gtk_text_iter_ends_line(&lineEnd)) gtk_text_iter_forward_to_line_end(&lineEnd);
    base = gtk_text_iter_get_offset(&lineStart);
    word = caretWord(codePoints(c, base, gtk_text_iter_get_offset(&lineEnd)), size_t(start - base));
  } else {
    word = selectedWord(codePoints(c, start, end));
  }
  if (!word) return std::nullopt;
  // The word's bounds are relative to `base`, the line start or the selection start.
  c.setSelection(base + long(word->first), base + long(word->second));
  return c.markup(lexmere::text::kReadParIsSpace, "\r\n", true);
}

}  // namespace

void morpho_show_result(LxFrame* frame, LegacyView result) {
  std::string error;
  std::optional<std::string> path = morphoWriteReport(result, &error);
  if (!path) {
    ui::lxErrorMessage("Cannot write the morphology report: %s", error.c_str());
    return;
  }
  // The hook is optional; when present it is called just before the report is opened.
  if (lexmere::gui::shellServices().historySkipNext) lexmere::gui::shellServices().historySkipNext();
  lexmere::gui::frameOpenFile(frame, *path, lexmere::gui::MODE_TEXT, lexmere::text::kKindHtml, 0);
}

void morpho_analyse_word(LxFrame* frame, std::string_view word) {
  MorphoLookup found = morphoLookup(word);
  switch (found.outcome) {
    case MorphoOutcome::Nothing: break;
    case MorphoOutcome::Report: morpho_show_result(frame, found.result); break;
    case MorphoOutcome::Wizard: MorphoWizardWindow::open(std::move(found.word), frame); break;
    case MorphoOutcome::Prompt: morphoAskTranslation(found.word); break;
  }
}

void installMorphoWindows() {
  // The frame is found through the control's toplevel widget; if that is not an LxFrame, or there
  // is no widget, null is passed.
  lexmere::textgui::reHooks().morphoAnalyseWord = [](RichEdit& c) {
    const std::optional<std::string> word = selectWordToAnalyse(c);
    if (!word) return;
    GtkWidget* top = c.widget() ? gtk_widget_get_toplevel(c.widget()) : nullptr;
    morpho_analyse_word(top ? dynamic_cast<LxFrame*>(ui::Window::fromWidget(top)) : nullptr, *word);
  };
}

}  // namespace lang::gui
