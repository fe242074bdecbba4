#include "lang/gui/morpho_windows.h"

#include "lang/gui/morpho_wizard_window.h"
#include "lang/morpho_lookup.h"
#include "shell/gui/frame.h"
#include "shell/gui/shell_services.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/text_document.h"
#include "ui/message_box.h"

namespace lang::gui {

using lexmere::gui::LxFrame;

void morpho_show_result(LxFrame* frame, LegacyView result) {
  std::string error;
  std::optional<std::string> path = morphoWriteReport(result, &error);
  if (!path) {
    ui::lxErrorMessage("Cannot write the morphology report: %s", error.c_str());
    return;
  }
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
  lexmere::textgui::reHooks().morphoAnalyseWord = [](lexmere::textgui::RichEdit& c, const std::string& word) {
    GtkWidget* top = c.widget() ? gtk_widget_get_toplevel(c.widget()) : nullptr;
    morpho_analyse_word(top ? dynamic_cast<LxFrame*>(ui::Window::fromWidget(top)) : nullptr, word);
  };
}

}  // namespace lang::gui
