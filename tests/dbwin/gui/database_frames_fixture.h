// A display, the system's functions, LXMRDD in work area 1 and the database
// views installed: the set-up of the tests that drive the commands of
// database frames. Tables are made by each test in its own folder.
#pragma once

#include <glib/gstdio.h>

#include <string>

#include "dbwin/db_table.h"
#include "dbwin/gui/browse_window.h"
#include "dbwin/gui/database_views.h"
#include "dbwin_test_env.h"
#include "gui_fixture.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "shell/cfg_slots.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"

namespace lexmere::dbwin::gui::test {

// Paints a browse at once, on an image, as a repaint of its window does.
inline void paintBrowse(BrowseWindow& b) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
  cairo_t* cr = cairo_create(image);
  gtk_widget_draw(b.drawingArea(), cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

class DatabaseFrames : public lxtest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped()) return;
    static const bool once = [] {
      registerCoreModules();
      return true;
    }();
    (void)once;
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(size_t(shell::kCfgSlots));
    shell::cfg_set(shell::CFG_LOGPATH, xb::Item::string(dir + "/"));
    shell::cfg_set(shell::CFG_MEMOWIDTH, xb::Item::integer(20));
    xb::rdd::setDefaultDriver("LXMRDD");
    xb::rdd::AreaTable::global().closeAll();
    xb::rdd::AreaTable::global().select(1);
    installDatabaseViews();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      auto open = lexmere::gui::frames::all();
      for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->destroy();
      pump();
      xb::rdd::AreaTable::global().closeAll();
      if (GDir* gd = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(gd)) g_remove((dir + "/" + n).c_str());
        g_dir_close(gd);
      }
    }
    GuiTest::TearDown();
  }

  static xb::Item eval(const std::string& e) { return xb::macro::eval(e); }

  // A field of a record as another work area (11) reads it from the file,
  // trailing blanks removed; the views' work area is left alone.
  static std::string storedField(const std::string& file, long record, int field) {
    std::string text = eval("LXUSE('" + file + "', '', 11), TRIM((11)->(DBGOTO(" + std::to_string(record) +
                            "), FIELDGET(" + std::to_string(field) + ")))")
                           .asString();
    eval("(11)->(DBCLOSEAREA())");
    return text;
  }

  // A table of the given structure ("NAME,T,len:...") and rows of values
  // given as expressions, one vector per record.
  std::string makeTable(const std::string& name, const std::string& structure,
                        const std::vector<std::vector<std::string>>& rows) {
    std::string file = dir + "/" + name;
    eval("LXDBCREATE('" + file + "', '" + structure + "')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    for (const auto& row : rows) {
      eval("DBAPPEND()");
      for (size_t i = 0; i < row.size(); ++i) eval("LXREPLACE(" + std::to_string(i + 1) + ", " + row[i] + ")");
    }
    eval("LXUSE()");
    return file;
  }

  lexmere::gui::LxFrame* open(const std::string& file, unsigned mode) {
    lexmere::gui::LxFrame* f = lexmere::gui::frameOpenFile(nullptr, file, mode, 0, 0);
    pump();
    if (DbTable* t = f ? tableOf(*f) : nullptr) {
      // A table opens at the record its header saved: the tests start at the top.
      t->select_area();
      t->go_to(1);
      t->current_record = 1;
      ui::send(f->view, ui::kMsgAppTableChanged, 0, 0);
      pump();
    }
    return f;
  }
  static void command(lexmere::gui::LxFrame& f, int id) {
    lexmere::gui::frameCommand(f, id, 0, 0);
    pump();
  }
  static bool haveDbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0; }
  // A field of a record as python3-dbfread reads it from the file.
  static std::string fieldOnDisk(const std::string& file, int record, const char* field) {
    return lexmere::dbwin::test::commandOutput(
        "/usr/bin/python3 -c \"import dbfread; t=list(dbfread.DBF('" + file +
        "', load=True, char_decode_errors='replace')); print(t[" + std::to_string(record - 1) + "]['" + field +
        "'])\"");
  }
};

}  // namespace lexmere::dbwin::gui::test
