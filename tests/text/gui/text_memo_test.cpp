// A text frame over a table edits one memo of the current record: the
// database windows' field editing (stood in for here) loads and stores the
// text; Exit stores without asking and tells the view the editor came from.
#include <unistd.h>

#include "runtime/core/macro.h"
#include "text/gui/rich_edit_hooks.h"
#include "text_window_fixture.h"

namespace lexmere::text::testing {
namespace {

using textgui::reHooks;
using textgui::RichEdit;

// The table of the frame as the text view asks about it.
class StubTable : public gui::DatabaseAccess {
 public:
  bool used() override { return true; }
  long recno() override { return record; }
  long lastrec() override { return 5; }
  bool deleted() override { return false; }
  std::string fieldName(int field) override { return field == 2 ? "NOTE" : ""; }
  long record = 3;
};

// The view of another frame, recording what it is told.
class Recorder : public ui::Window {
 public:
  Recorder() : ui::Window("lxTestRecorder") { attach(gtk_label_new("recorder")); }
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override {
    got.push_back({msg, w, l});
    return 0;
  }
  struct Message {
    unsigned msg;
    ui::WParam w;
    ui::LParam l;
  };
  std::vector<Message> got;
};

class TextMemoTest : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    if (IsSkipped()) return;
    register_program_functions();
    saved_ = reHooks();
    // The field editing of the database windows, by name.
    reHooks().fieldEditBegin = [this](RichEdit& c, gui::LxFrame&, long field) {
      if (field != 2) return false;
      c.setMarkup(memo_ + " " + std::to_string(table_->record));
      c.setProp("fno", field);
      c.setModified(false);
      return true;
    };
    reHooks().fieldEditCommit = [this](RichEdit& c) {
      stored_.push_back(c.markup());
      c.setModified(false);
      return true;
    };
  }
  void TearDown() override {
    if (!IsSkipped()) reHooks() = saved_;
    TextWindowTest::TearDown();
  }
  // A frame over a table, its text view made as the database view makes
  // it, and a browsing frame whose view it reports to.
  textgui::TextWindow* openMemoFrame() {
    const std::string dbf = temp("words.dbf");
    xb::macro::eval("DBCREATE('" + dbf + "', {{'WORD','C',10,0},{'NOTE','M',10,0}}, 'DBFNTX')");
    textgui::installTextEditor();
    keep_ = gui::frameNew(std::nullopt, false);
    recorder_ = ui::createWindow<Recorder>();
    keep_->setView(recorder_);
    frame_ = gui::frameNew(std::nullopt, false);
    gui::frameSetFileName(*frame_, dbf);
    frame_->mode = gui::MODE_TEXT;
    table_ = std::make_shared<StubTable>();
    frame_->table = table_;
    frame_->setView(gui::viewOpeners().createTextView(*frame_));
    ui::send(frame_.get(), ui::kMsgAppPosted7, 0, reinterpret_cast<ui::LParam>(recorder_.get()));
    pump();
    auto v = frame_->view.lock();
    return v ? static_cast<textgui::TextWindow*>(v.get()) : nullptr;
  }

  textgui::re_hooks saved_;
  std::string memo_ = "old note";
  std::vector<std::string> stored_;
  std::shared_ptr<StubTable> table_;
  std::shared_ptr<Recorder> recorder_;
};

TEST_F(TextMemoTest, AMemoIsLoadedStoredAndFollowsTheRecord) {
  textgui::TextWindow* w = openMemoFrame();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->memoField(), 0);  // nothing is loaded before the field is known
  EXPECT_EQ(w->control().chars(0, -1), "");
  // The database view hands over its current field.
  ui::send(frame_->view, textgui::kMsgNotesDone, 2, 0);
  EXPECT_EQ(w->memoField(), 2);
  EXPECT_EQ(w->control().markup(), "old note 3");
  EXPECT_EQ(frame_->title(), "NOTE : 3 : words.dbf - Editing");
  EXPECT_EQ(frame_->textKind, kKindRaw);
  w->control().setCaret(0);
  w->control().typeMarkup("my ");
  // No autosave copy of a memo.
  w->autosave();
  EXPECT_EQ(access(temp("#words.dbf#").c_str(), F_OK), -1);
  EXPECT_TRUE(w->control().modified());
  // The view moved to record 4: the change is stored first.
  table_->record = 4;
  ui::send(frame_->view, textgui::kMsgReloadMemo, 0, 0);
  EXPECT_EQ(stored_, (std::vector<std::string>{"my old note 3"}));
  EXPECT_EQ(w->control().markup(), "old note 4");
  EXPECT_EQ(frame_->title(), "NOTE : 4 : words.dbf - Editing");
  // Footnotes and Save as are not for memos.
  gui::frameCommand(*frame_, 2324, 0, 0);
  EXPECT_EQ(w->control().markup(), "old note 4");
  // Exit stores without asking and tells the browsing view where it was.
  w->control().setCaret(0);
  w->control().typeMarkup("x");
  gui::frameCommand(*frame_, gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(stored_.back(), "xold note 4");
  ASSERT_FALSE(recorder_->got.empty());
  EXPECT_EQ(recorder_->got.back().msg, textgui::kMsgNotesDone);
  EXPECT_EQ(recorder_->got.back().w, 2u);
  EXPECT_EQ(recorder_->got.back().l, 4);
}

TEST_F(TextMemoTest, AFieldWithoutTextIsNeverStored) {
  textgui::TextWindow* w = openMemoFrame();
  ASSERT_NE(w, nullptr);
  ui::send(frame_->view, textgui::kMsgNotesDone, 1, 0);
  EXPECT_EQ(w->control().chars(0, -1), "");
  EXPECT_FALSE(gtk_text_view_get_editable(w->control().view()));
  EXPECT_FALSE(w->save(true));
  gui::frameCommand(*frame_, gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_TRUE(stored_.empty());
  // The table file is never written as text.
  EXPECT_EQ(access(temp("words.dbf~").c_str(), F_OK), -1);
}

}  // namespace
}  // namespace lexmere::text::testing
