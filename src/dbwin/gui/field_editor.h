// The in-place field editor of the browse window and the record view.
//
// The views reach the editor through this interface; a factory makes it.
// By default it is the rich-edit control of the text layer; tests may
// install another factory.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/window.h"

namespace lexmere::dbwin::gui {

struct FieldEditorOptions {
  bool text_mode = false;  // the frame shows text instead of graphic display
  bool unicode = false;    // the field holds Unicode text (UTF-8)
  bool centred = false;    // logical fields
  size_t limit = 0x20000;  // text limit in bytes
  uint32_t background = 0xFFFFFF;  // 0x00BBGGRR
  int zoom = 10;
};

class FieldEditor {
 public:
  virtual ~FieldEditor() = default;
  virtual GtkWidget* widget() = 0;
  virtual void setMarkup(const std::string& text) = 0;
  // The text as marked-up text (UTF-8 for a Unicode field).
  virtual std::string markup() = 0;
  virtual bool modified() = 0;
  virtual void setModified(bool on) = 0;
  virtual int lineCount() = 0;
  // Types a character as the user would.
  virtual void typeChar(gunichar c) = 0;
  // Where the keys the editor does not take go.
  virtual void setOwner(ui::WindowRef owner) = 0;
  // Called after every change of the text.
  virtual void setOnChange(std::function<void()> f) = 0;
  // The "validate" property: a check of the text before the editor closes.
  std::function<bool(const std::string& text)> validate;
};

using FieldEditorFactory = std::function<std::unique_ptr<FieldEditor>(const FieldEditorOptions&)>;
void setFieldEditorFactory(FieldEditorFactory f);
std::unique_ptr<FieldEditor> makeFieldEditor(const FieldEditorOptions& options);

}  // namespace lexmere::dbwin::gui
