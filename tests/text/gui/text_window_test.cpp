// The text view of a frame: a file opened into the editor, edited, saved
// with a backup, autosaved, and the unsaved state that Exit asks about.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "rich_edit_fixture.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/text_window.h"
#include "runtime/core/host.h"
#include "ui/dialog_run.h"

namespace lexmere::text::testing {
namespace {

class TextWindowTest : public RichEditTest {
 protected:
  // A frame showing `path` in the text view.
  textgui::TextWindow* open(const std::string& path, int kind) {
    textgui::installTextEditor();
    // Another frame stays open: closing the last one would ask to quit.
    keep_ = gui::frameNew(std::nullopt, false);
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
      gchar* t = nullptr;
      if (GTK_IS_MESSAGE_DIALOG(d)) g_object_get(d, "text", &t, nullptr);
      boxes_.push_back(t ? t : "");
      g_free(t);
      gtk_dialog_response(d, answer_);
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
  gui::FramePtr frame_, keep_;
  std::vector<std::string> boxes_;
  int answer_ = xb::ID_OK;
};

TEST_F(TextWindowTest, EditSaveBackupAndAutosave) {
  std::string path = write("notes.txt", "first line\r\nsecond line\r\n");
  auto* w = open(path, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame_->textKind, kKindRaw);
  EXPECT_NE(frame_->title().find("notes.txt in "), std::string::npos) << frame_->title();
  EXPECT_EQ(w->control().chars(0, 10), "first line");
  EXPECT_FALSE(w->unsaved());

  w->control().setCaret(0);
  w->control().typeMarkup("new ");
  EXPECT_TRUE(w->unsaved());
  w->autosave();
  EXPECT_EQ(access(temp("#notes.txt#").c_str(), F_OK), 0);
  EXPECT_FALSE(w->control().modified());
  EXPECT_TRUE(w->unsaved());  // autosaved, not saved

  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(path), "new first line\r\nsecond line\r\n");
  EXPECT_EQ(read_file(path + "~"), "first line\r\nsecond line\r\n");
  EXPECT_EQ(access(temp("#notes.txt#").c_str(), F_OK), -1);
  EXPECT_FALSE(w->unsaved());
  // A second save replaces the backup.
  w->control().setCaret(0);
  w->control().typeMarkup("x");
  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(path + "~"), "new first line\r\nsecond line\r\n");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TextWindowTest, AFailedSaveKeepsTheChangeAndTheFiles) {
  std::string path = write("doc.rtf", "{\\rtf1\\ansi plain words}");
  auto* w = open(path, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame_->textKind, kKindRtf);
  w->control().setCaret(0);
  w->control().typeMarkup("x");
  auto saved = text_file_write;
  text_file_write = [](int, const void*, unsigned long) -> long {
    errno = EIO;
    return -1;
  };
  bool ok = w->save(true);
  text_file_write = saved;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w->unsaved());
  EXPECT_EQ(read_file(path), "{\\rtf1\\ansi plain words}");
  EXPECT_EQ(access((path + "~").c_str(), F_OK), -1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("doc.rtf: Error creating RTF file"), std::string::npos) << boxes_[0];
}

TEST_F(TextWindowTest, ExitAfterAnAutosaveAsksAndNoDropsTheCopy) {
  std::string path = write("a.txt", "text\r\n");
  auto* w = open(path, 3);
  ASSERT_NE(w, nullptr);
  w->control().setCaret(0);
  w->control().typeMarkup("more ");
  w->autosave();
  std::string copy = temp("#a.txt#");
  ASSERT_EQ(access(copy.c_str(), F_OK), 0);
  answer_ = xb::ID_NO;
  gui::frameCommand(*frame_, gui::ID_EXIT, 0, 0);
  pump();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Your file is not saved. Save it now?");
  EXPECT_TRUE(frame_->destroyed());
  EXPECT_EQ(access(copy.c_str(), F_OK), -1);
  EXPECT_EQ(read_file(path), "text\r\n");
}

}  // namespace
}  // namespace lexmere::text::testing
