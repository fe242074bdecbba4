#include "dbwin/gui/field_editor.h"

#include <cstdio>

#include "text/gui/rich_edit.h"

namespace lexmere::dbwin::gui {

namespace {

// The rich-edit control as the field editor.
class RichFieldEditor : public FieldEditor {
 public:
  explicit RichFieldEditor(const FieldEditorOptions& o) : options_(o) {
    using namespace lexmere::textgui;
    control_ = RichEdit::create(RE_MULTILINE | RE_VSCROLL, 0, o.text_mode);
    control_->setLimit(long(o.limit));
    control_->notifyEvents(RE_ENM_CHANGE);
    gtk_text_view_set_wrap_mode(control_->view(), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_justification(control_->view(), o.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    GtkCssProvider* css = gtk_css_provider_new();
    uint32_t c = o.background;
    char rule[160];
    std::snprintf(rule, sizeof rule, "textview text { background-color: #%02x%02x%02x; }", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(control_->view())),
                                   GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  ~RichFieldEditor() override {
    if (control_) control_->destroy();
  }
  GtkWidget* widget() override { return control_->widget(); }
  void setMarkup(const std::string& text) override {
    control_->eventMaskPush();
    control_->setMarkup(text, options_.unicode);
    control_->setModified(false);
    control_->setCaret(0);
    control_->eventMaskPop();
  }
  std::string markup() override { return control_->markup(); }
  bool modified() override { return control_->modified(); }
  void setModified(bool on) override { control_->setModified(on); }
  int lineCount() override { return gtk_text_buffer_get_line_count(control_->buffer()); }
  void typeChar(gunichar c) override { control_->typeChar(char32_t(c)); }
  void setOwner(ui::WindowRef owner) override { control_->setOwner(std::move(owner)); }
  void setOnChange(std::function<void()> f) override {
    control_->onChange = [f](lexmere::textgui::RichEdit&) { f(); };
  }

 private:
  FieldEditorOptions options_;
  std::shared_ptr<lexmere::textgui::RichEdit> control_;
};

FieldEditorFactory& factory() {
  static FieldEditorFactory f;
  return f;
}
}  // namespace

void setFieldEditorFactory(FieldEditorFactory f) { factory() = std::move(f); }

std::unique_ptr<FieldEditor> makeFieldEditor(const FieldEditorOptions& options) {
  if (factory()) return factory()(options);
  return std::make_unique<RichFieldEditor>(options);
}

}  // namespace lexmere::dbwin::gui
