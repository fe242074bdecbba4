// Windows that go away while the views still work for them, and a repaint
// in the middle of a long table operation. Run by the sanitizer build too,
// where a use of a freed view or frame is reported.
#include <cairo.h>

#include <fstream>
#include <functional>

#include "database_frames_fixture.h"
#include "dbwin/progress_blocks.h"
#include "runtime/core/registry.h"
#include "shell/gui/command_ids.h"
#include "shell/gui/frame_commands.h"
#include "ui/event_loop.h"
#include "ui/keys.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::gui::LxFrame;
using lexmere::gui::MODE_BROWSE;

class ViewLifetime : public DatabaseFrames {
 protected:
  std::string words(const std::string& name) {
    return makeTable(name, "WORD,C,5:GLOSS,C,10", {{"'kamen'", "'stone'"}, {"'voda'", "'water'"}});
  }
  static BrowseWindow* browse(LxFrame& f) { return dynamic_cast<BrowseWindow*>(f.view.lock().get()); }
  static void key(LxFrame& f, int vk) {
    ui::send(f.view, ui::kMsgKeyDown, ui::WParam(vk), ui::LParam(ui::kModNone));
    pump();
  }
};

TEST_F(ViewLifetime, AChooserLeftAfterItsNotifyFrameClosedTellsNobody) {
  LxFrame* owner = open(words("owner.dbf"), MODE_BROWSE);
  LxFrame* chooser = open(words("chooser.dbf"), MODE_BROWSE);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(chooser, nullptr);
  ASSERT_NE(owner, chooser);
  ui::send(chooser->view, ui::kMsgAppPosted7, 0, reinterpret_cast<ui::LParam>(owner->view.lock().get()));
  owner->destroy();
  pump();
  // The last frame asks before the program ends; staying keeps it.
  answerDialogs({lxtest::pressButton(xb::ID_CANCEL)});
  key(*chooser, ui::VK_ESCAPE);
  EXPECT_EQ(lexmere::gui::frames::count(), 1u);
}

TEST_F(ViewLifetime, AFrameClosedUnderTheValidatorsBoxTakesItsEditorAlong) {
  LxFrame* f = open(words("words.dbf"), MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  BrowseWindow* b = browse(*f);
  ASSERT_NE(b, nullptr);
  std::weak_ptr<ui::Window> view = f->view;
  key(*f, ui::VK_RETURN);
  ASSERT_NE(b->editor(), nullptr);
  b->editor()->control().setMarkup("far too long for five");
  b->editor()->control().setModified(true);
  answerDialogs({[f](GtkDialog* d) {
    gtk_dialog_response(d, GTK_RESPONSE_OK);
    f->destroy();
  }});
  key(*f, ui::VK_RETURN);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(view.expired() || view.lock()->destroyed());
  // Nothing too long reached the table.
  EXPECT_EQ(storedField(dir + "/words.dbf", 1, 1), "kamen");
}

TEST_F(ViewLifetime, AFrameClosedInsideAGridCommandsMessage) {
  LxFrame* f = open(words("words.dbf"), MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  db_view_set_index(*f, header_index_name(f->file, 1), false, 1);
  pump();
  // F5 (select) with an index open says why it cannot; the frame closes
  // while it says so.
  answerDialogs({[f](GtkDialog* d) {
    gtk_dialog_response(d, GTK_RESPONSE_OK);
    f->destroy();
  }});
  key(*f, ui::vkF(5));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Cannot select while an index is open!");
  EXPECT_EQ(lexmere::gui::frames::count(), 0u);
}

// Another user holds record 1 (its lock taken through another open of the
// table, in work area 11): Enter in the grid's editor is refused with a
// box, and while the box is up the user closes the frame, closes another
// frame of the table, opens another table in a new frame or quits.
// Nothing is written then, into either table; a frame that stays keeps
// the text and stores it into its own table once the record is free.
TEST_F(ViewLifetime, WhateverHappensUnderTheRecordInUseBoxTheEditGoesNowhereElse) {
  using lexmere::gui::ID_EXIT;
  struct Case {
    const char* what;
    bool editorStays;
    std::function<void(LxFrame* editing, LxFrame* twin, const std::string& other)> act;
  };
  const Case cases[] = {
      {"closes the frame", false, [](LxFrame* editing, LxFrame*, const std::string&) { editing->destroy(); }},
      {"closes the other frame", true,
       [](LxFrame*, LxFrame* twin, const std::string&) { lexmere::gui::frameCommand(*twin, ID_EXIT, 1, 0); }},
      {"opens another table", true,
       [this](LxFrame*, LxFrame*, const std::string& other) { ASSERT_NE(open(other, MODE_BROWSE), nullptr); }},
      {"quits", false,
       [this](LxFrame* editing, LxFrame* twin, const std::string&) {
         twin->destroy();
         answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});  // "Press OK to quit"
         lexmere::gui::frameCommand(*editing, ID_EXIT, 1, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    std::string file = words("words.dbf"), other = words("other.dbf");
    LxFrame* twin = open(file, MODE_BROWSE);
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(f, nullptr);
    lexmere::gui::frames::setActive(f);
    key(*f, ui::VK_RETURN);
    BrowseWindow* b = browse(*f);
    ASSERT_NE(b->editor(), nullptr);
    b->editor()->control().setMarkup("cold");
    b->editor()->control().setModified(true);
    ASSERT_TRUE(eval("LXUSE('" + file + "', '', 11), DBGOTO(1), RLOCK()").asLogical());
    eval("DBSELECTAREA(1)");
    answerDialogs({[&](GtkDialog* d) {
      gtk_dialog_response(d, GTK_RESPONSE_OK);
      c.act(f, twin, other);
    }});
    key(*f, ui::VK_RETURN);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Record in use by other process!");
    eval("(11)->(DBCLOSEAREA())");
    EXPECT_EQ(storedField(file, 1, 1), "kamen");
    EXPECT_EQ(storedField(other, 1, 1), "kamen");
    if (c.editorStays) {
      ASSERT_NE(b->editor(), nullptr);
      key(*f, ui::VK_RETURN);
      EXPECT_EQ(storedField(file, 1, 1), "cold");
      EXPECT_EQ(storedField(other, 1, 1), "kamen");
    }
    for (const auto& open : lexmere::gui::frames::all()) open->destroy();
    pump();
    if (ui::quitPosted()) ui::runMessageLoop();
  }
}

// Paints a browse on an image at once: a repaint from inside a progress
// step of the delimited append.
BrowseWindow* g_painted = nullptr;
int g_paints = 0;
xb::Item fnTestRepaint(xb::Args&) {
  if (!g_painted) return xb::lgc(true);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(g_painted->drawingArea(), cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  ++g_paints;
  return xb::lgc(true);
}

TEST_F(ViewLifetime, ARepaintInsideADelimitedAppendLeavesTheWorkAreaAsItWas) {
  std::string file = words("words.dbf");
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  static const xb::FuncDef defs[] = {{"TESTREPAINT", fnTestRepaint, xb::kSideEffect}};
  xb::Registry::global().add(defs);
  g_painted = browse(*f);
  g_paints = 0;
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "w" + std::to_string(i) + ",gloss " + std::to_string(i) + "\r\n";
  std::ofstream(dir + "/words.txt") << lines;
  DbTable* t = tableOf(*f);
  t->select_area();
  t->go_to(2);
  long area = eval("SELECT()").asInt();
  const xb::Item args[] = {xb::str(dir + "/words.txt"), xb::str(","), xb::str(""),
                           xb::macro::eval("{|n| TESTREPAINT() }")};
  xb::Item done = xb::callByName("APPDELIM", args);
  g_painted = nullptr;
  EXPECT_TRUE(done.asLogical());
  EXPECT_EQ(g_paints, 20);
  EXPECT_EQ(eval("SELECT()").asInt(), area);
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 22);
  for (long r : {3L, 12L, 22L}) {
    eval("DBGOTO(" + std::to_string(r) + ")");
    EXPECT_EQ(eval("ALLTRIM(FIELDGET(1))").asString(), "w" + std::to_string(r - 2));
    EXPECT_EQ(eval("ALLTRIM(FIELDGET(2))").asString(), "gloss " + std::to_string(r - 2));
  }
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
