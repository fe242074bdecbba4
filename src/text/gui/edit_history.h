// The undo and redo history of a rich-edit control: inserts, deletes and
// format changes, one step per user action. An edit keeps the tagged runs
// that a change took out of the buffer and the length of what it put in,
// so that undoing it puts back exactly the characters and formats of
// before.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace lexmere::textgui {

class edit_history {
 public:
  struct run {
    std::string text;  // UTF-8
    GtkTextTag* tag;   // the format tag (tags live as long as the buffer)
  };
  struct edit {
    long position = 0;
    std::vector<run> removed;  // what the change took out
    long inserted = 0;         // characters it put in
  };

  // Steps: changes between open() and close() form one step; changes
  // outside them are a step each.
  void open();
  void close();
  void record_insert(long position, long length);
  void record_delete(GtkTextBuffer* buffer, long start, long end);
  void record_format(GtkTextBuffer* buffer, long start, long end);
  void clear();
  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  // Undoes or redoes one step on the buffer; false when there is none.
  bool undo(GtkTextBuffer* buffer);
  bool redo(GtkTextBuffer* buffer);
  // While the history itself changes the buffer, nothing is recorded.
  bool replaying() const { return replaying_; }

  static std::vector<run> runs_of(GtkTextBuffer* buffer, long start, long end);
  static void insert_runs(GtkTextBuffer* buffer, long position, const std::vector<run>& runs);

 private:
  using step = std::vector<edit>;
  void add(edit e);
  bool replay(GtkTextBuffer* buffer, std::vector<step>& from, std::vector<step>& to);

  std::vector<step> undo_, redo_;
  int depth_ = 0;
  bool step_open_ = false;
  bool replaying_ = false;
};

}  // namespace lexmere::textgui
