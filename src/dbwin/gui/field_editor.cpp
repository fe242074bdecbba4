#include "dbwin/gui/field_editor.h"

#include "dbwin/markup_draw.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin::gui {

namespace {

// A GtkTextView holding the text's characters.
class PlainFieldEditor : public FieldEditor {
 public:
  explicit PlainFieldEditor(const FieldEditorOptions& o) : options_(o) {
    view_ = gtk_text_view_new();
    g_object_ref_sink(view_);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_justification(GTK_TEXT_VIEW(view_), o.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    GtkCssProvider* css = gtk_css_provider_new();
    uint32_t c = o.background;
    char rule[160];
    std::snprintf(rule, sizeof rule, "textview text { background-color: #%02x%02x%02x; }", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(view_), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  ~PlainFieldEditor() override {
    if (GTK_IS_WIDGET(view_) && gtk_widget_get_parent(view_)) gtk_widget_destroy(view_);
    g_object_unref(view_);
  }
  GtkWidget* widget() override { return view_; }
  void setMarkup(const std::string& text) override {
    std::string shown = options_.unicode ? text : text::lxm_to_utf8(text);
    std::string lf;
    for (char ch : shown)
      if (ch != '\r') lf += ch;
    gtk_text_buffer_set_text(buffer(), lf.c_str(), -1);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(buffer(), &start);
    gtk_text_buffer_place_cursor(buffer(), &start);
    setModified(false);
  }
  std::string markup() override {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer(), &a, &b);
    gchar* t = gtk_text_buffer_get_text(buffer(), &a, &b, FALSE);
    std::string s = t;
    g_free(t);
    if (s.size() > options_.limit) s.resize(options_.limit);
    return options_.unicode ? s : text::utf8_to_lxm_new(s);
  }
  bool modified() override { return gtk_text_buffer_get_modified(buffer()); }
  void setModified(bool on) override { gtk_text_buffer_set_modified(buffer(), on); }
  int lineCount() override { return gtk_text_buffer_get_line_count(buffer()); }
  void typeChar(gunichar c) override {
    char buf[8];
    int n = g_unichar_to_utf8(c, buf);
    gtk_text_buffer_insert_at_cursor(buffer(), buf, n);
  }

 private:
  GtkTextBuffer* buffer() { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)); }
  FieldEditorOptions options_;
  GtkWidget* view_;
};

FieldEditorFactory& factory() {
  static FieldEditorFactory f;
  return f;
}
}  // namespace

void setFieldEditorFactory(FieldEditorFactory f) { factory() = std::move(f); }

std::unique_ptr<FieldEditor> makeFieldEditor(const FieldEditorOptions& options) {
  if (factory()) return factory()(options);
  return std::make_unique<PlainFieldEditor>(options);
}

}  // namespace lexmere::dbwin::gui
