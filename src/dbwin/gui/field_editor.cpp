/*
 * Builds the in-place field editor's rich-edit control and keeps its refusal state. commit records
 * a refusal by the table, and accepts records a refusal by the length check that checkForFrame
 * installs as the control's validator. The validator reads the shared Refusals through a weak
 * pointer: it uses wayOut and the text it last refused to decide whether a second way out gives
 * the edit up.
 */
#include "dbwin/gui/field_editor.h"

#include <algorithm>
#include <cstdio>

#include "dbwin/gui/database_views.h"
#include "dbwin/gui/field_editing.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;
using textgui::RichEdit;

namespace {
constexpr int kUndoAll = 2300;  // the text the editor was opened with, again
}  // namespace

FieldEditor::FieldEditor(const FieldEditorOptions& o) {
  control_ = RichEdit::create(textgui::RE_MULTILINE | textgui::RE_VSCROLL, 0, o.text_mode);
  control_->notifyEvents(textgui::RE_ENM_CHANGE);
  gtk_text_view_set_wrap_mode(control_->view(), GTK_WRAP_WORD_CHAR);
  GtkCssProvider* css = gtk_css_provider_new();
  uint32_t c = o.background;
  char rule[160];
  // The colour is stored as 0x00BBGGRR, and CSS wants red first. Example: 0x00CCEEFF becomes
  // "#ffeecc".
  std::snprintf(rule, sizeof rule, "textview text { background-color: #%02x%02x%02x; }", c & 0xFF, (c >> 8) & 0xFF,
                (c >> 16) & 0xFF);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(control_->view())), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context keeps its own reference to the provider.
  g_object_unref(css);
}

FieldEditor::~FieldEditor() {
  if (control_) control_->destroy();
}

int FieldEditor::shownLineCount(int atMost) {
  GtkTextView* view = control_->view();
  // A width of 1 or less means the view has not been laid out yet, so buffer lines stand in for
  // display lines.
  if (gtk_widget_get_allocated_width(GTK_WIDGET(view)) <= 1) return std::min(lineCount(), atMost);
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(control_->buffer(), &at);
  int lines = 1;
  while (lines < atMost && gtk_text_view_forward_display_line(view, &at)) ++lines;
  // The step onto an empty last line (after a final line end) reaches the
  // end and is not told as a move: that line counts all the same.
  if (lines < atMost && gtk_text_iter_is_end(&at) && gtk_text_iter_starts_line(&at) &&
      !gtk_text_iter_is_start(&at))
    ++lines;
  return lines;
}

bool FieldEditor::commit(DbTable& table) {
  if (!modified()) return true;
  // The local copies keep the control and the refusal state alive through the store, even if the
  // editor is destroyed during it.
  auto control = control_;
  auto refusals = refusals_;
  // A successful store clears an earlier refusal; a failed one sets it, and the editor keeps its
  // text.
  refusals->byTable = !field_edit_commit(table, record(), field(), *control);
  return !refusals->byTable;
}

bool FieldEditor::accepts(bool wayOut) {
  auto control = control_;
  auto refusals = refusals_;
  refusals->wayOut = wayOut;
  // wayOut is set only for the duration of this validation so that the validator can read it, and
  // it goes back to true afterwards.
  refusals->byCheck = !control->validate();
  refusals->wayOut = true;
  return !refusals->byCheck;
}

void FieldEditor::checkForFrame(ui::WindowRef frame, bool restoreRefused) {
  auto& check = viewHooks().field_check_length;
  if (!check) return;
  std::weak_ptr<Refusals> state = refusals_;
  // The validator holds the refusal state only weakly, so it does not keep the state alive after
  // the editor is gone.
  control_->setValidator([frame, check, restoreRefused, state](const std::string& text, RichEdit& c) {
    auto refusals = state.lock();
    // On a way out with exactly the text refused last time, the edit is given up: the text reverts
    // to the opened one, is marked unmodified and passes.
    if (restoreRefused && refusals && refusals->wayOut && refusals->byCheckText == text) {
      c.command(kUndoAll);
      c.setModified(false);
      refusals->byCheckText.reset();
      return true;
    }
    auto f = frame.lock();
    // A frame that has gone away lets any text pass.
    if (!f || check(*static_cast<LxFrame*>(f.get()), text)) return true;
    if (refusals) refusals->byCheckText = text;
    return false;
  });
}

void FieldEditor::setOnChange(std::function<void()> f) {
  control_->onChange = [f](RichEdit&) { f(); };
}

}  // namespace lexmere::dbwin::gui
