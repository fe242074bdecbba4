/*
 * Records each buffer change as an edit holding its position, the tagged runs it took out and the
 * number of characters it put in, and groups edits into steps on an undo stack of at most 1000
 * steps. Replaying a step reverses its edits last first. While it does so, it builds from the
 * buffer the edit that would reverse each one and pushes those as a step on the other stack, so
 * undo and redo run through the same code. Any newly recorded edit empties the redo stack.
 */
#include "text/gui/edit_history.h"

#include <algorithm>

namespace lexmere::textgui {
namespace {

constexpr size_t kMaxSteps = 1000;

GtkTextIter iter_at(GtkTextBuffer* buffer, long position) {
  GtkTextIter it;
  // A negative position is clamped to 0, because GTK reads an offset of -1 as the end of the
  // buffer.
  gtk_text_buffer_get_iter_at_offset(buffer, &it, static_cast<int>(std::max(0L, position)));
  return it;
}

long run_length(const std::vector<edit_history::run>& runs) {
  long n = 0;
  for (const auto& r : runs) n += g_utf8_strlen(r.text.data(), static_cast<gssize>(r.text.size()));
  return n;
}

}  // namespace

std::vector<edit_history::run> edit_history::runs_of(GtkTextBuffer* buffer, long start, long end) {
  std::vector<run> runs;
  GtkTextIter a = iter_at(buffer, start), stop = iter_at(buffer, end);
  while (gtk_text_iter_compare(&a, &stop) < 0) {
    GtkTextIter b = a;
    // A run ends at the next toggle of any tag, or at stop when there is no further toggle or it
    // lies past stop.
    if (!gtk_text_iter_forward_to_tag_toggle(&b, nullptr) || gtk_text_iter_compare(&b, &stop) > 0) b = stop;
    GSList* tags = gtk_text_iter_get_tags(&a);
    // GTK lists the tags in ascending priority, so the run keeps only its highest-priority tag, or
    // none when the text is untagged.
    GtkTextTag* tag = tags ? GTK_TEXT_TAG(g_slist_last(tags)->data) : nullptr;
    g_slist_free(tags);
    gchar* text = gtk_text_iter_get_slice(&a, &b);
    runs.push_back({text, tag});
    g_free(text);
    a = b;
  }
  return runs;
}

void edit_history::insert_runs(GtkTextBuffer* buffer, long position, const std::vector<run>& runs) {
  long at = position;
  for (const run& r : runs) {
    GtkTextIter it = iter_at(buffer, at);
    // A null tag ends the tag list at once, so such a run goes in untagged. The offset is counted
    // in characters per run because each insertion invalidates iterators.
    gtk_text_buffer_insert_with_tags(buffer, &it, r.text.data(), static_cast<int>(r.text.size()), r.tag, nullptr);
    at += g_utf8_strlen(r.text.data(), static_cast<gssize>(r.text.size()));
  }
}

void edit_history::open() {
  // Only the outermost open() resets step_open_, so the first change of a group starts a new step
  // and nested groups join it.
  if (depth_++ == 0) step_open_ = false;
}

void edit_history::close() {
  // A close() with no open() before it is ignored, and only the outermost close ends the group.
  if (depth_ > 0 && --depth_ == 0) step_open_ = false;
}

void edit_history::add(edit e) {
  if (replaying_) return;
  redo_.clear();
  // Inside a group whose step has begun, the edit joins that step instead of starting one.
  if (depth_ > 0 && step_open_ && !undo_.empty()) {
    undo_.back().push_back(std::move(e));
    return;
  }
  undo_.push_back({std::move(e)});
  step_open_ = depth_ > 0;
  // Past 1000 steps the oldest step is dropped.
  if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
}

void edit_history::record_insert(long position, long length) {
  if (replaying_ || length <= 0) return;
  // Typing one character after another joins the previous insert.
  if (depth_ == 0 || !step_open_) {
    if (!undo_.empty() && undo_.back().size() == 1) {
      edit& last = undo_.back().back();
      // The insert is joined only to a single pure insert that ends where this one-character
      // insert starts, up to 64 characters. For example, inserts at 10, 11 and 12 become one edit
      // of 3 characters at 10.
      if (last.removed.empty() && last.position + last.inserted == position && length == 1 && last.inserted < 64) {
        last.inserted += length;
        redo_.clear();
        // Inside a group the merged step becomes the group's step, so the group's later changes
        // join it.
        if (depth_ > 0) step_open_ = true;
        return;
      }
    }
  }
  add({position, {}, length});
}

void edit_history::record_delete(GtkTextBuffer* buffer, long start, long end) {
  if (replaying_ || start >= end) return;
  add({start, runs_of(buffer, start, end), 0});
}

void edit_history::record_format(GtkTextBuffer* buffer, long start, long end) {
  if (replaying_ || start >= end) return;
  // A format change is undone as a replacement: its end - start characters are deleted and the old
  // runs are put back.
  add({start, runs_of(buffer, start, end), end - start});
}

void edit_history::clear() {
  undo_.clear();
  redo_.clear();
}

bool edit_history::replay(GtkTextBuffer* buffer, std::vector<step>& from, std::vector<step>& to) {
  if (from.empty()) return false;
  step s = std::move(from.back());
  from.pop_back();
  step inverse;
  replaying_ = true;
  for (auto e = s.rbegin(); e != s.rend(); ++e) {
    // The reverse of this edit is what now lies at [position, position + inserted) plus the
    // character length of what goes back. For example, {5, "ab", 3} deletes 3 characters at 5,
    // reinserts "ab" and yields {5, those 3 characters, 2}.
    edit back{e->position, runs_of(buffer, e->position, e->position + e->inserted), run_length(e->removed)};
    GtkTextIter a = iter_at(buffer, e->position), b = iter_at(buffer, e->position + e->inserted);
    gtk_text_buffer_delete(buffer, &a, &b);
    insert_runs(buffer, e->position, e->removed);
    inverse.push_back(std::move(back));
  }
  replaying_ = false;
  // The inverse holds the edits in the order they were made now.
  to.push_back(std::move(inverse));
  return true;
}

bool edit_history::undo(GtkTextBuffer* buffer) { return replay(buffer, undo_, redo_); }
bool edit_history::redo(GtkTextBuffer* buffer) { return replay(buffer, redo_, undo_); }

}  // namespace lexmere::textgui
