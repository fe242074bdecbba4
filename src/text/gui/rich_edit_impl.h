// The private state of a rich-edit control, shared by the files of the
// layer (text, keys, commands, clipboard, undo, links).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/gui/edit_history.h"
#include "text/gui/rich_edit.h"
#include "text/gui/text_format_tags.h"
#include "text/text_writer.h"

namespace lexmere::gui {
class LxFrame;
}

namespace lexmere::textgui {

// The frame a control lives in, or nullptr (rich_edit_frame.cpp).
gui::LxFrame* frameOf(RichEdit& c);

struct RichEdit::Impl {
  Impl(RichEdit& owner, bool textMode);

  RichEdit& self;
  format_table formats;
  edit_history history;
  Validator validator;
  std::optional<char_format> typingFormat;   // set by toggles and fonts at an empty selection
  std::optional<char_format> pendingFormat;  // what the current user action types in
  bool typing = false;                       // typeChar runs
  std::string needle;                        // "needle_re": the needle of the last search given as text
  std::string typed;
  ui::WindowRef toolbarFrame;                // the frame whose tool bar counts this control
  bool printing = false;
  bool scrollPending = false;                // appendMarkup scrolls once per frame                     // a control for printing only                         // "typed": the text before a history recall (RTF)
  int programmatic = 0;        // changes made by the layer itself, not typed
  bool viewless = false;       // a whole new text goes in while no view shows the buffer
  bool allowProtected = false; // the user agreed to change protected text
  bool modified = false;
  unsigned passThroughTime = 0;  // the key event the text view must leave alone
  guint passThroughKeyval = 0;
  std::vector<unsigned> savedMasks;
  int freezeCount = 0;
  // A field's notes shown after its main text (setShowsNotes): the notes
  // as the field held them and as the control gave them back when loaded.
  bool showsNotes = false;
  bool takesNewNotes = false;
  std::string notesStored, notesLoaded;

  // Iterators of positions, clamped to the text.
  GtkTextIter iterAt(long position) const;
  long offsetOf(const GtkTextIter& it) const { return gtk_text_iter_get_offset(&it); }
  GtkTextBuffer* buffer() const { return self.buffer(); }

  // Inserts marked-up text or RTF (as files and the clipboard carry it)
  // at a position; answers the number of characters.
  long insertMarkup(std::string_view lxm, bool utf8Input, long at);
  long insertRtf(std::string_view rtf, long at);
  // Reads marked-up text into a writer as the control reads it.
  static void readMarkup(text::text_writer& w, std::string_view lxm, bool utf8Input, bool textMode);
  // Inserts at a position what `read` gives the buffer's writer (about
  // `bytes` of text).
  long insertWith(long at, size_t bytes, const std::function<void(text::text_writer&)>& read);
  // Deletes [start, end) as the layer (no question, recorded for undo).
  void erase(long start, long end);
  // Whether [start, end) holds a protected character.
  bool rangeProtected(long start, long end) const;
  // Whether typing at the selection is refused (the selection or the
  // place between two protected characters).
  bool selectionProtected() const;
  // The format that typed text gets at the caret.
  char_format insertionFormat() const;
  // Sets a format change on [start, end) for every run: f(format) gives
  // the new format. Recorded for undo.
  template <class F>
  void changeFormat(long start, long end, F f);
  // Asks the protected-text question; true on Yes.
  bool confirmProtected();
  void notifyChange();

  // The whole text with its notes shown after it, and read back
  // (rich_edit_notes.cpp).
  void setMarkupShowingNotes(std::string_view lxm, bool utf8Input);
  std::string markupWithNotes(unsigned flags, std::string_view lineEnd);
  unsigned loadFlags() const;
  std::string notePart(long start, long end, unsigned flags, std::string_view lineEnd) const;
  std::vector<std::string> shownNotes(unsigned flags) const;
  // The selection as a copy takes it when notes are shown: the part of it
  // in the main text, followed by the notes ("\N<n>" blocks); nothing when
  // no notes are shown or the selection lies within them.
  std::optional<std::string> selectionWithNotes(unsigned flags) const;
  // Inserts the head of note `number` (its footnote number and a blank,
  // protected) at `at`, on a line of its own: after a line end put there
  // when the text from textStart to `at` does not end with one. Answers
  // where the head ends.
  long insertNoteHead(long at, size_t number, long textStart = 0);
};

template <class F>
void RichEdit::Impl::changeFormat(long start, long end, F f) {
  if (start >= end) return;
  history.record_format(buffer(), start, end);
  ++programmatic;
  GtkTextIter a = iterAt(start), stop = iterAt(end);
  while (gtk_text_iter_compare(&a, &stop) < 0) {
    GtkTextIter b = a;
    if (!gtk_text_iter_forward_to_tag_toggle(&b, nullptr) || gtk_text_iter_compare(&b, &stop) > 0) b = stop;
    const char_format old = formats.format_at(a);
    char_format now = f(old);
    if (!(now == old)) {
      GtkTextTag* oldTag = formats.tag_for(old);
      gtk_text_buffer_remove_tag(buffer(), oldTag, &a, &b);
      gtk_text_buffer_apply_tag(buffer(), formats.tag_for(now), &a, &b);
    }
    a = b;
  }
  --programmatic;
  modified = true;
  notifyChange();
}

}  // namespace lexmere::textgui
