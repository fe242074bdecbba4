// A field's notes shown in its editor: the notes ("\N<n> ..." after the
// main text) are not dropped as a plain control drops them, but shown after
// the main text, each headed by its number drawn as a footnote number. The
// head (the number and the blank after it) is protected and carries a tag
// of its own, by which the text is split into main text and notes again.
#include <utility>
#include <vector>

#include "text/gui/buffer_walker.h"
#include "text/gui/rich_edit_impl.h"
#include "text/lxm_notes.h"
#include "text/rtf_reader.h"
#include "text/text_document.h"

namespace lexmere::textgui {

namespace {

constexpr const char* kNoteHeadTag = "lx-note-head";

GtkTextTag* noteHeadTag(GtkTextBuffer* b) {
  GtkTextTag* tag = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(b), kNoteHeadTag);
  return tag ? tag : gtk_text_buffer_create_tag(b, kNoteHeadTag, nullptr);
}

// [start, end) of every note head, in order.
std::vector<std::pair<long, long>> noteHeads(GtkTextBuffer* b) {
  std::vector<std::pair<long, long>> out;
  GtkTextTag* tag = noteHeadTag(b);
  GtkTextIter it;
  gtk_text_buffer_get_start_iter(b, &it);
  if (!gtk_text_iter_has_tag(&it, tag) && !gtk_text_iter_forward_to_tag_toggle(&it, tag)) return out;
  while (!gtk_text_iter_is_end(&it)) {
    const long start = gtk_text_iter_get_offset(&it);
    gtk_text_iter_forward_to_tag_toggle(&it, tag);
    out.emplace_back(start, gtk_text_iter_get_offset(&it));
    if (!gtk_text_iter_forward_to_tag_toggle(&it, tag)) break;
  }
  return out;
}

}  // namespace

void RichEdit::setShowsNotes(bool on, bool takesNew) {
  impl_->showsNotes = on;
  impl_->takesNewNotes = on && takesNew;
  impl_->notesStored.clear();
  impl_->notesLoaded.clear();
}

bool RichEdit::showsNotes() const { return impl_->showsNotes; }

bool RichEdit::takesNewNotes() const { return impl_->takesNewNotes; }

void RichEdit::Impl::setMarkupShowingNotes(std::string_view lxm, bool utf8Input) {
  const text::lxm_notes notes = text::lxm_split_notes(lxm, utf8Input);
  self.replaceText(false, [&](long at) {
    long end = at + insertMarkup(lxm.substr(0, notes.start), utf8Input, at);
    ++programmatic;
    for (size_t i = 0; i < notes.bodies.size(); ++i) {
      end = insertNoteHead(end, i + 1, at);
      end += insertMarkup(notes.bodies[i], utf8Input, end);
    }
    --programmatic;
    return end - at;
  });
  notesStored = std::string(lxm.substr(notes.start));
  notesLoaded.clear();
  if (!notes.bodies.empty()) notesLoaded = text::lxm_join_notes(shownNotes(loadFlags()), "\n");
}

long RichEdit::Impl::insertNoteHead(long at, size_t number, long textStart) {
  GtkTextBuffer* b = buffer();
  // Each note on a line of its own.
  if (at > textStart) {
    GtkTextIter last = iterAt(at - 1);
    if (gtk_text_iter_get_char(&last) != '\n') at += insertMarkup("\n", false, at);
  }
  long end = at + insertMarkup("\x1E" + std::to_string(number) + "\x1F", false, at);
  // The blank after the number belongs to the head, in its format.
  const char_format numberFormat = formats.format_at(iterAt(end - 1));
  GtkTextIter blank = iterAt(end);
  gtk_text_buffer_insert(b, &blank, " ", 1);
  ++end;
  blank = iterAt(end - 1);
  GtkTextIter after = iterAt(end);
  gtk_text_buffer_remove_all_tags(b, &blank, &after);
  gtk_text_buffer_apply_tag(b, formats.tag_for(numberFormat), &blank, &after);
  GtkTextIter headStart = iterAt(at);
  gtk_text_buffer_apply_tag(b, noteHeadTag(b), &headStart, &after);
  return end;
}

bool RichEdit::enterNote() {
  Impl& d = *impl_;
  if (!d.takesNewNotes || !gtk_text_view_get_editable(view_)) return false;
  const std::vector<std::pair<long, long>> heads = noteHeads(buffer_);
  auto [start, end] = selection();
  if (!heads.empty() && end > heads.front().first) return false;
  const size_t number = heads.size() + 1;
  d.history.open();
  d.erase(start, end);
  const long numberLength = d.insertMarkup("\x1E" + std::to_string(number) + "\x1F ", false, start);
  d.history.record_insert(start, numberLength);
  // The new note on a line of its own after the text and its notes.
  const long noteStart = length();
  ++d.programmatic;
  const long at = d.insertNoteHead(noteStart, number);
  --d.programmatic;
  d.history.record_insert(noteStart, at - noteStart);
  d.history.close();
  setCaret(at);
  d.modified = true;
  d.notifyChange();
  return true;
}

bool RichEdit::pasteNotedRtf(std::string_view rtf) {
  Impl& d = *impl_;
  if (!d.takesNewNotes || !gtk_text_view_get_editable(view_)) return false;
  const std::vector<std::pair<long, long>> heads = noteHeads(buffer_);
  auto [start, end] = selection();
  if (!heads.empty() && end > heads.front().first) return false;
  const std::string lxm = text::rtf_document_to_lxm(rtf, d.loadFlags(), "\n", heads.size());
  const text::lxm_notes notes = text::lxm_split_notes(lxm, false);
  std::string_view main = std::string_view(lxm).substr(0, notes.start);
  // The line end that the first note's head stood after.
  if (!notes.bodies.empty() && main.ends_with('\n')) main.remove_suffix(1);
  d.history.open();
  d.erase(start, end);
  const long mainLength = d.insertMarkup(main, false, start);
  d.history.record_insert(start, mainLength);
  long at = length();
  const long notesStart = at;
  ++d.programmatic;
  for (size_t i = 0; i < notes.bodies.size(); ++i) {
    at = d.insertNoteHead(at, heads.size() + i + 1);
    // The line end before the next note is the one written above.
    std::string_view body = notes.bodies[i];
    while (body.ends_with('\n') || body.ends_with('\r')) body.remove_suffix(1);
    at += d.insertMarkup(body, false, at);
  }
  --d.programmatic;
  d.history.record_insert(notesStart, at - notesStart);
  d.history.close();
  setCaret(start + mainLength);
  d.modified = true;
  d.notifyChange();
  return true;
}

unsigned RichEdit::Impl::loadFlags() const { return formats.text_mode() ? text::kReadTextMode : 0u; }

// The marked-up text of [start, end), without the line end that the next
// note's head stands after.
std::string RichEdit::Impl::notePart(long start, long end, unsigned flags, std::string_view lineEnd) const {
  if (end < 0) end = self.length();
  if (end > start) {
    GtkTextIter last = iterAt(end - 1);
    if (gtk_text_iter_get_char(&last) == '\n') --end;
  }
  GtkTextIter a = iterAt(start), z = iterAt(end);
  return buffer_to_lxm(formats, a, z, flags, lineEnd);
}

std::vector<std::string> RichEdit::Impl::shownNotes(unsigned flags) const {
  const std::vector<std::pair<long, long>> heads = noteHeads(buffer());
  std::vector<std::string> bodies;
  for (size_t i = 0; i < heads.size(); ++i)
    bodies.push_back(notePart(heads[i].second, i + 1 < heads.size() ? heads[i + 1].first : -1, flags, "\n"));
  return bodies;
}

std::optional<std::string> RichEdit::Impl::selectionWithNotes(unsigned flags) const {
  const std::vector<std::pair<long, long>> heads = noteHeads(buffer());
  GtkTextIter a, z;
  gtk_text_buffer_get_selection_bounds(buffer(), &a, &z);
  const long mainEnd = heads.empty() ? 0 : heads.front().first;
  if (heads.empty() || gtk_text_iter_get_offset(&a) >= mainEnd) return std::nullopt;
  if (gtk_text_iter_get_offset(&z) > mainEnd) z = iterAt(mainEnd);
  std::string out = buffer_to_lxm(formats, a, z, flags, "\n");
  if (!out.ends_with('\n')) out += '\n';
  return out + text::lxm_join_notes(shownNotes(loadFlags()), "\n");
}

std::string RichEdit::Impl::markupWithNotes(unsigned flags, std::string_view lineEnd) {
  const std::vector<std::pair<long, long>> heads = noteHeads(buffer());
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(buffer(), &a, &z);
  if (heads.empty()) return buffer_to_lxm(formats, a, z, flags, lineEnd);
  // The main text ends with a line end: a note's "\N" stands at a line's start.
  const long mainEnd = heads.front().first;
  std::string out = mainEnd > 0 ? notePart(0, mainEnd, flags, lineEnd) + std::string(lineEnd) : std::string();
  // Notes as they were loaded are written as the field held them.
  if (!notesLoaded.empty() && text::lxm_join_notes(shownNotes(loadFlags()), "\n") == notesLoaded)
    return out + notesStored;
  std::vector<std::string> bodies;
  for (size_t i = 0; i < heads.size(); ++i)
    bodies.push_back(notePart(heads[i].second, i + 1 < heads.size() ? heads[i + 1].first : -1, flags, lineEnd));
  return out + text::lxm_join_notes(bodies, lineEnd);
}

}  // namespace lexmere::textgui
