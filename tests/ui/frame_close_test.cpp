// Closing frames: the quit question of the last frame, a frame closed from
// inside its own command, an owner gone before its print-options frame.
#include "gui_fixture.h"
#include "runtime/core/host.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/shell_services.h"
#include "shell/startup.h"
#include "ui/event_loop.h"

using namespace lexmere::gui;

class CloseTest : public lxtest::GuiTest {};

// The first Exit is cancelled and must leave the frame and the loop alone; the close box then
// repeats the question, and the OK answer destroys the frame, writes the history and posts the
// quit.
TEST_F(CloseTest, LastFrameAsksBeforeQuitting) {
  FramePtr f = frameNew(std::nullopt, false);
  int written = 0;
  // Counts writes so the test can show the history is written once, by the close that went
  // through, and not by the cancelled one.
  shellServices().historyWrite = [&] {
    ++written;
    return true;
  };
  // Answers are used in order: the first question gets Cancel, the second OK.
  answerDialogs({lxtest::pressButton(xb::ID_CANCEL), lxtest::pressButton(xb::ID_OK)});
  frameCommand(*f, ID_EXIT, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, kQuitCaption);
  EXPECT_EQ(boxes[0].second, kQuitText);
  EXPECT_FALSE(f->destroyed());
  EXPECT_FALSE(ui::quitPosted());
  // The close box arrives as the same command.
  gtk_window_close(GTK_WINDOW(f->widget()));
  // Runs the close request, which asks again and, on OK, destroys the frame.
  pump();
  EXPECT_TRUE(f->destroyed());
  EXPECT_EQ(frames::count(), 0u);
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(ui::quitPosted());
  // The loop finds the posted quit and returns 0 at once, so TearDown has no quit left to consume.
  EXPECT_EQ(ui::runMessageLoop(), 0);
}

TEST_F(CloseTest, LastFrameInViewModeQuitsWithoutAsking) {
  FramePtr f = frameNew(std::nullopt, false);
  // With viewMode true no dialog may appear: none is queued, so the fixture would fail the test on
  // one.
  shellServices().viewMode = [] { return true; };
  frameCommand(*f, ID_EXIT, 0, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(f->destroyed());
  EXPECT_TRUE(ui::quitPosted());
}

TEST_F(CloseTest, FrameClosedFromInsideItsOwnCommand) {
  FramePtr keep = frameNew(std::nullopt, false);
  // Held only weakly by the test, so expired() at the end shows that nothing else keeps the
  // object.
  std::weak_ptr<LxFrame> victim = frameNew(Rect{40, 40, 300, 200}, false);
  // Made active so that its close must hand activity to keep.
  frames::setActive(victim.lock().get());
  size_t before = ui::liveWindowCount();
  bool ranAfterClose = false;
  // The handler closes the frame it runs for and then reads it: the object must outlive the close
  // until the command returns.
  setCommandHandler(2333, [&](LxFrame& f, int, int) {
    frameCommand(f, ID_EXIT, 0, 0);
    // The frame is gone as a window but the object is still usable here.
    ranAfterClose = f.destroyed() && f.mode == MODE_EMPTY && f.title().empty();
    return ui::Result(0);
  });
  // Enabled first, because a disabled command is swallowed before any handler.
  frameEnableCommand(*victim.lock(), 2333, true);
  frameCommand(*victim.lock(), 2333, 0, 0);
  // Removed so no later test meets a handler that captures this test's locals.
  setCommandHandler(2333, nullptr);
  EXPECT_TRUE(ranAfterClose);
  EXPECT_TRUE(victim.expired());
  EXPECT_EQ(ui::liveWindowCount(), before - 1);
  EXPECT_EQ(frames::count(), 1u);
  EXPECT_EQ(frames::active(), keep.get());
  EXPECT_FALSE(ui::quitPosted());
}

// The third frame keeps either close from being the last one, so no quit question is asked.
TEST_F(CloseTest, OwnerClosedWhilePrintOptionsFrameIsOpen) {
  FramePtr owner = frameNew(std::nullopt, false);
  FramePtr options = frameNew(Rect{60, 60, 300, 200}, false);
  FramePtr third = frameNew(Rect{90, 90, 300, 200}, false);
  options->mode = MODE_PRINT_OPTIONS;
  options->file = dir + "/words.prt";
  options->owner = owner->ref();
  int told = 0;
  viewOpeners().childFrameClosed = [&](LxFrame&, int, const std::string&) { ++told; };
  frameCommand(*owner, ID_EXIT, 0, 0);
  EXPECT_TRUE(owner->destroyed());
  // Drops the test's own reference to the closed owner before the options frame is closed.
  owner.reset();
  frameCommand(*options, ID_EXIT, 0, 0);  // its owner is gone: nobody to tell
  EXPECT_TRUE(options->destroyed());
  EXPECT_EQ(told, 0);
  EXPECT_EQ(frames::count(), 1u);
}

// The owner hears of the close with itself, the frame kind and the options file.
TEST_F(CloseTest, PrintOptionsFrameTellsItsOwner) {
  FramePtr owner = frameNew(std::nullopt, false);
  FramePtr options = frameNew(Rect{60, 60, 300, 200}, false);
  options->mode = MODE_PRINT_OPTIONS;
  options->file = dir + "/words.prt";
  options->owner = owner->ref();
  std::string told;
  viewOpeners().childFrameClosed = [&](LxFrame& o, int kind, const std::string& path) {
    EXPECT_EQ(&o, owner.get());
    EXPECT_EQ(kind, int(MODE_PRINT_OPTIONS));
    told = path;
  };
  frameEnableCommand(*options, ID_PRINT_RECORD, true);
  frameCommand(*options, ID_PRINT_RECORD, 0, 0);  // acts as Exit in a print-options frame
  EXPECT_EQ(told, dir + "/words.prt");
  EXPECT_TRUE(options->destroyed());
}

namespace {
// A table that a script closed behind the frame's back.
class ClosedTable : public DatabaseAccess {
 public:
  // used() follows the open flag, so the test can close the table by clearing it.
  bool used() override { return open; }
  long recno() override { return 3; }
  long lastrec() override { return 12; }
  bool deleted() override { return true; }
  bool open = true;
};
}  // namespace

TEST_F(CloseTest, FrameWhoseTableWasClosedGoesAtItsNextCommand) {
  FramePtr keep = frameNew(std::nullopt, false);
  makeFile("w.dbf");
  FramePtr f = frameNew(Rect{30, 30, 400, 300}, false);
  frameOpenFile(f.get(), dir + "/w.dbf", MODE_BROWSE, 0, 0);
  auto table = std::make_shared<ClosedTable>();
  f->table = table;
  // Fills the record part of the status bar from recno(), lastrec() and deleted(): 3, 12 and true
  // here.
  frameShowPosition(*f, "", 0);
  EXPECT_EQ(f->statusPart(1), "Record       3/12 [Deleted]");
  table->open = false;
  std::weak_ptr<LxFrame> gone = f;
  // The raw pointer stays usable after f.reset() because the frame table still holds the frame
  // until its next command.
  LxFrame* raw = f.get();
  f.reset();
  // The command finds the table no longer used, destroys the frame and returns 0.
  EXPECT_EQ(frameCommand(*raw, ID_ZOOM_IN, 0, 0), 0);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(frames::count(), 1u);
}

TEST_F(CloseTest, HidingTheToolbarRebuildsEveryFrame) {
  lexmere::shell::init_publics();  // the setting lives in CFG
  FramePtr a = frameNew(std::nullopt, false);
  FramePtr b = frameNew(Rect{30, 30, 400, 300}, false);
  ASSERT_TRUE(gtk_widget_get_visible(a->rebar()->widget()));
  // One command on a changes every frame, b included, and the check mark in each frame's menu.
  frameCommand(*a, ID_HIDE_TOOLBAR, 0, 0);
  for (auto* f : {a.get(), b.get()}) {
    EXPECT_FALSE(gtk_widget_get_visible(f->rebar()->widget()));
    EXPECT_TRUE(f->menu().checked(ID_HIDE_TOOLBAR));
  }
  frameCommand(*b, ID_HIDE_TOOLBAR, 0, 0);
  EXPECT_TRUE(gtk_widget_get_visible(a->rebar()->widget()));
  EXPECT_FALSE(a->menu().checked(ID_HIDE_TOOLBAR));
}
