// Database views in frames: a frame that loads a table gets a DbTable and a
// child view (the record view or the browse window); this keeps the
// frame's menus, tool bar, status line and title in step with the view and
// carries out the view-level commands that are not record operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbwin/db_table.h"
#include "shell/gui/frame.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;

// The record commands of the views, filled in by the record commands'
// module. Unset entries do the plain thing noted beside them.
struct ViewHooks {
  // Link following from an editor (2296 and link clicks): nothing.
  std::function<void(LxFrame&, DbTable&, int field)> link_follow;
  // The editor's validator: accepts.
  std::function<bool(LxFrame&, const std::string& text)> field_check_length;
  // Asks whether to append a blank record and appends it: asks with the
  // standard question and appends.
  std::function<void(LxFrame&, DbTable&)> record_append_confirm;
  std::function<void(LxFrame&, DbTable&)> records_cut;                                    // 2261
  std::function<void(LxFrame&, DbTable&, const std::vector<int>& fields, int)> records_paste;  // 2264
  std::function<void(LxFrame&, DbTable&, const std::vector<int>& fields)> paste_cells;         // 2263
  std::function<bool(LxFrame&, DbTable&, long a, long b)> record_move_swap;                  // 2397, 2398
  // Ends a run of record moves, wherever it was made.
  std::function<void()> record_move_finish;
  // The tables of modes 10 and 18 (print options, structure).
  std::function<std::unique_ptr<DbTable>(LxFrame&, const std::string& file, unsigned mode)> open_view_table;
};
ViewHooks& viewHooks();

// The table-access object of a database frame as the frame holds it.
class DatabaseFrame : public lexmere::gui::DatabaseAccess {
 public:
  DatabaseFrame(LxFrame& frame, std::unique_ptr<DbTable> table);
  ~DatabaseFrame() override;
  bool used() override;
  void refresh() override;
  long recno() override;
  long lastrec() override;
  bool deleted() override;
  bool setNumericHidden(bool on, bool toggle) override;
  void release(bool keepState) override;
  std::string fieldName(int field) override;

  DbTable& table() { return *table_; }
  LxFrame& frame() { return frame_; }

 private:
  LxFrame& frame_;
  std::unique_ptr<DbTable> table_;
};

// The database of a frame; null for other frames.
DatabaseFrame* databaseOf(LxFrame& frame);
DbTable* tableOf(LxFrame& frame);

// Installs the opener, the command handlers and the frame hooks.
void installDatabaseViews();

bool db_view_open(LxFrame& frame, unsigned mode, long record);
void db_view_create_child(LxFrame& frame);
void db_view_toggle_mode(LxFrame& frame);
void db_view_set_title(LxFrame& frame);
void db_status_field(LxFrame& frame);
int db_view_current_field(LxFrame& frame);
void db_view_goto_field(LxFrame& frame, int field);
void db_view_refresh_fields(LxFrame& frame);
void db_view_set_field_list(LxFrame& frame, bool save);
// Hides or shows the numeric fields; answers the state in force.
bool db_view_toggle_numeric(LxFrame& frame, bool hide, bool apply);
// Puts a field back into the visible list, after the last listed field
// with a smaller number; with save the list is stored and the view shows it.
void db_view_insert_field(LxFrame& frame, int field, bool save);
// Switches the index (an empty name: natural order), building a missing
// one on the field (0: the current field); with ask, the Index dialog.
void db_view_set_index(LxFrame& frame, const std::string& file, bool ask, int field);
// The index file a header click names: "%.6s%u" beside the table.
std::string header_index_name(const std::string& table_path, int field);
// The number that names a frame's window to the search history.
long frameWindowNumber(LxFrame& frame);
// Repaints the other frames that show the same table at the same record.
void frames_refresh_file(const std::string& path, LxFrame* except);
// The open of a file by the desktop's default application; refuses
// executable files. False with the reason in `why`.
bool open_with_desktop(const std::string& path, std::string& why);

}  // namespace lexmere::dbwin::gui
