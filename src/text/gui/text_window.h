// The text view of a frame (window class "lxText"): one rich-edit control
// filling the frame's view area, editing the frame's file. It saves with a
// backup copy ("name~") through a temporary file, autosaves into "#name#"
// on a timer, and keeps footnotes in the note list of its RTF context.
#pragma once

#include <memory>
#include <string>

#include "shell/gui/frame.h"
#include "text/gui/rich_edit.h"
#include "text/text_document.h"

namespace lexmere::textgui {

constexpr const char* kTextClass = "lxText";
constexpr unsigned kAutosaveTimer = 0;

class TextWindow : public ui::Window {
 public:
  explicit TextWindow(gui::LxFrame& frame);
  // Takes the keys of its control and loads the frame's file (a table's
  // memo is bound later).
  void start();
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  RichEdit& control() { return *control_; }
  const text::rtf_out& document() const { return doc_; }
  // Unsaved: modified, or autosaved after the last save.
  bool unsaved() const;
  // text_save: false when nothing could be written (flag, file, backup
  // and autosave copy are then as they were).
  bool save(bool forced);
  void autosave();
  void setAutosave(int seconds);
  std::string autosavePath() const;
  // Exit: false when the user cancelled.
  bool exit();
  bool saveAs();

 protected:
  void onDestroy() override;

 private:
  gui::LxFrame* frame() const;
  void load();
  bool openFile(const std::string& path, int& kind);
  void setTitle();
  void switchRawFormatted();
  void switchGraphicText();
  void reloadMarkup(const std::string& text, unsigned loadFlags);
  bool keyDown(int key, unsigned mask);

  ui::WindowRef frame_;
  std::shared_ptr<RichEdit> control_;
  text::rtf_out doc_;
  bool mustSaveAs_ = false;  // the file could not be read, or was converted
  long long lastSave_ = 0, lastAutosave_ = 0;
};

// Installs the text view as the frames' text view opener.
void installTextEditor();

}  // namespace lexmere::textgui
