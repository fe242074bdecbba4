// Windows that go away while the views still work for them, and a repaint
// in the middle of a long table operation. Run by the sanitizer build too,
// where a use of a freed view or frame is reported.
#include <cairo.h>

#include <fstream>
#include <functional>

#include "database_frames_fixture.h"
#include "dbwin/progress_blocks.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"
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
    // A table of its own for each case: the cases before may have left
    // theirs open.
    const std::string name = std::to_string(&c - cases);
    std::string file = words("words" + name + ".dbf"), other = words("other" + name + ".dbf");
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

// Pasting a copied record writes field by field, and each field another
// user holds is refused with its own box. While the first box is up the
// frame closes, or another table is opened in a new frame: the next field
// is refused in the same record again, never written into the other
// table, and the paste outlives the closed frame's objects.
TEST_F(ViewLifetime, APasteGoesOnIntoItsOwnTableWhateverHappensUnderItsFirstBox) {
  struct Case {
    const char* what;
    std::function<void(LxFrame* pasting, const std::string& other)> act;
  };
  const Case cases[] = {
      {"closes the frame", [](LxFrame* pasting, const std::string&) { pasting->destroy(); }},
      {"opens another table",
       [this](LxFrame*, const std::string& other) { ASSERT_NE(open(other, MODE_BROWSE), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    // A table of its own for each case: the cases before may have left
    // theirs open.
    const std::string name = std::to_string(&c - cases);
    std::string file = words("words" + name + ".dbf"), other = words("other" + name + ".dbf");
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    DbTable* t = tableOf(*f);
    t->current_record = 2;
    t->clipboard_copy_records();
    t->current_record = 1;
    t->select_area();
    ASSERT_TRUE(eval("LXUSE('" + file + "', '', 11), DBGOTO(1), RLOCK()").asLogical());
    eval("DBSELECTAREA(1)");
    answerDialogs({[&](GtkDialog* d) {
                     gtk_dialog_response(d, GTK_RESPONSE_OK);
                     c.act(f, other);
                   },
                   lxtest::pressButton(GTK_RESPONSE_OK)});
    t->clipboard_paste_record();
    pump();
    EXPECT_EQ(boxes.size(), 2u);
    eval("(11)->(DBCLOSEAREA())");
    for (const std::string& table : {file, other}) {
      EXPECT_EQ(storedField(table, 1, 1), "kamen") << table;
      EXPECT_EQ(storedField(table, 1, 2), "stone") << table;
    }
    for (const auto& open : lexmere::gui::frames::all()) open->destroy();
    pump();
  }
}

// Paints a browse on an image: at once from inside a progress step of the
// delimited append, or from the loop that a progress step lets run.
BrowseWindow* g_painted = nullptr;
int g_paints = 0;
void paintNow() {
  if (!g_painted) return;
  paintBrowse(*g_painted);
  ++g_paints;
}
xb::Item fnTestRepaint(xb::Args&) {
  paintNow();
  return xb::lgc(true);
}

// A progress step that lets the loop run (UNSAFESTRING) while a repaint is
// pending there, then has another user (work area 11) try to lock record 1.
int g_lockedMeanwhile = 0;
xb::Item fnTestStepWithRepaint(xb::Args&) {
  g_idle_add(
      [](gpointer) -> gboolean {
        paintNow();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const xb::Item text[] = {xb::str("step")};
  xb::callByName("UNSAFESTRING", text);
  if (xb::macro::eval("(11)->(DBGOTO(1), RLOCK())").asLogical()) {
    ++g_lockedMeanwhile;
    xb::macro::eval("(11)->(DBUNLOCK())");
  }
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

// RECALL holds the table's file lock while it walks the records, and its
// progress steps let the loop run, where a frame of another table
// repaints. The command's work area stays as it was, its lock with it:
// another user cannot lock a record before RECALL has finished.
TEST_F(ViewLifetime, ARepaintInsideARecallLeavesTheCommandsAreaAndLockAlone) {
  std::string file = words("words.dbf"), other = words("other.dbf");
  LxFrame* o = open(other, MODE_BROWSE);
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(f, nullptr);
  static const xb::FuncDef defs[] = {{"TESTSTEPWITHREPAINT", fnTestStepWithRepaint, xb::kSideEffect}};
  xb::Registry::global().add(defs);
  ASSERT_TRUE(eval("LXUSE('" + file + "', '', 11), DBGOTO(2), RLOCK()").asLogical());
  eval("DBDELETE(), DBUNLOCK(), DBSELECTAREA(1)");
  DbTable* t = tableOf(*f);
  t->select_area();
  g_painted = browse(*o);
  g_paints = 0;
  g_lockedMeanwhile = 0;
  const xb::Item args[] = {xb::str("ALL"), xb::str("{|| TESTSTEPWITHREPAINT() }")};
  xb::Item done = xb::callByName("RECALL", args);
  g_painted = nullptr;
  EXPECT_TRUE(done.asLogical());
  EXPECT_EQ(g_paints, 2);
  EXPECT_EQ(g_lockedMeanwhile, 0);
  EXPECT_EQ(eval("SELECT()").asInt(), 1);
  EXPECT_FALSE(eval("(11)->(DBGOTO(2), DELETED())").asLogical());
  eval("(11)->(DBCLOSEAREA())");
}

// Code at work in work area 1 on a table that no frame shows (as the
// comparative commands work on the wordlist they open) runs a form or a
// box while a frame of another table is active and repaints under it.
// After each, and after the active frame's refresh that follows a form,
// the code finds area 1 selected with its own table at its record.
TEST_F(ViewLifetime, AnOperationKeepsItsAreaUnderItsFormsAndBoxes) {
  LxFrame* f = open(words("shown.dbf"), MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  lexmere::gui::frames::setActive(f);
  const std::string worked = words("worked.dbf");
  auto repainted = [&](std::function<void(GtkDialog*)> answer) {
    return [this, f, answer](GtkDialog* d) {
      g_painted = browse(*f);
      paintNow();
      g_painted = nullptr;
      pump();
      answer(d);
    };
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    std::function<void(GtkDialog*)> answer;
  } cases[] = {
      {"form",
       [] {
         std::vector<shell::DialogItem> items{shell::dialog_item_new(shell::DI_TEXT, "Text", {})};
         shell::dialog_run("A form of the operation", "", std::move(items));
       },
       [](GtkDialog* d) { gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), xb::ID_OK))); }},
      {"box", [] { xb::host().messageBox("A box of the operation", "Box", xb::Buttons::Ok, xb::Icon::Information); },
       lxtest::pressButton(xb::ID_OK)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eval("DBSELECTAREA(1), LXUSE('" + worked + "', '', 1), DBGOTO(2)");
    g_paints = 0;
    answerDialogs({repainted(c.answer)});
    c.run();
    pump();
    EXPECT_EQ(g_paints, 1);
    EXPECT_EQ(eval("SELECT()").asInt(), 1);
    EXPECT_EQ(eval("LXDBFNAMEEXT()").asString(), worked);
    EXPECT_EQ(eval("RECNO()").asInt(), 2);
  }
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
