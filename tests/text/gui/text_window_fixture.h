// The text tests' frames: a file opened into a frame's text view, with the
// message boxes answered as the test says and recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rich_edit_fixture.h"
#include "runtime/core/host.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/text_window.h"
#include "text/rtf_reader.h"
#include "ui/dialog_run.h"

namespace lexmere::text::testing {

class TextWindowTest : public RichEditTest {
 protected:
  // A frame showing `path` in the text view.
  textgui::TextWindow* open(const std::string& path, int kind) {
    textgui::installTextEditor();
    // Another frame stays open: closing the last one would ask to quit.
    if (!keep_) keep_ = gui::frameNew(std::nullopt, false);
    frame_ = gui::frameNew(std::nullopt, false);
    gui::lxLoad(*frame_, path, gui::MODE_TEXT, kind, 0);
    pump();
    auto v = frame_->view.lock();
    if (!v || v->className() != textgui::kTextClass) return nullptr;
    return static_cast<textgui::TextWindow*>(v.get());
  }
  void SetUp() override {
    RichEditTest::SetUp();
    ui::setDialogObserver([this](GtkDialog* d) {
      if (GTK_IS_FILE_CHOOSER(d) && fileAnswer_) {
        auto answer = std::move(fileAnswer_);
        fileAnswer_ = nullptr;
        answer(d);
        return;
      }
      gchar* t = nullptr;
      if (GTK_IS_MESSAGE_DIALOG(d)) g_object_get(d, "text", &t, nullptr);
      boxes_.push_back(t ? t : "");
      g_free(t);
      int answer = answer_;
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
      }
      gtk_dialog_response(d, answer);
    });
  }
  void TearDown() override {
    ui::setDialogObserver(nullptr);
    if (frame_ && !frame_->destroyed()) frame_->destroy();
    frame_.reset();
    if (keep_ && !keep_->destroyed()) keep_->destroy();
    keep_.reset();
    pump();
    RichEditTest::TearDown();
  }
  // The notes editor of w, opened at the footnote number at `position`.
  textgui::TextWindow* openNotes(textgui::TextWindow& w, long position) {
    w.control().setCaret(position);
    gui::frameCommand(*frame_, 2324, 0, 0);
    pump();
    gui::LxFrame* f = w.notesFrame();
    if (!f) return nullptr;
    auto v = f->view.lock();
    return v && v->className() == textgui::kTextClass ? static_cast<textgui::TextWindow*>(v.get()) : nullptr;
  }
  static std::string noteText(const std::string& note) { return rtf_to_lxm("{\\urtf1 " + note); }

  gui::FramePtr frame_, keep_;
  std::vector<std::string> boxes_;
  int answer_ = xb::ID_OK;
  std::vector<int> answers_;  // taken first, in order
  std::function<void(GtkDialog*)> fileAnswer_;  // the next file dialog's answer
};

}  // namespace lexmere::text::testing
