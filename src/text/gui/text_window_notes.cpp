// The footnotes of the text view: a number inserted into the text for a new
// note, the notes document opened in a notes editor of its own, the notes
// read back when the notes editor saved, and renumbering.
#include <glib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/shell_services.h"
#include "text/gui/editor_folder.h"
#include "text/gui/rich_edit_impl.h"
#include "text/gui/text_window.h"
#include "text/rtf_notes.h"
#include "ui/message_box.h"

namespace lexmere::textgui {

using gui::LxFrame;

namespace {

TextWindow* textViewOf(LxFrame* f) {
  if (!f) return nullptr;
  auto v = f->view.lock();
  return v && v->className() == kTextClass ? static_cast<TextWindow*>(v.get()) : nullptr;
}

}  // namespace

bool TextWindow::ensureFolder(std::string* error) {
  if (!folder_) folder_ = EditorFolder::make(error);
  return folder_ != nullptr;
}

LxFrame* TextWindow::notesFrame() const {
  auto f = notesFrame_.lock();
  return f && !f->destroyed() ? static_cast<LxFrame*>(f.get()) : nullptr;
}

long TextWindow::footnoteNumberAt(long position) {
  RichEdit::Impl& d = control_->impl();
  const long length = control_->length();
  auto digitOfNumber = [&](long p) -> int {
    if (p < 0 || p >= length) return -1;
    const char_format f = d.formats.format_at(d.iterAt(p));
    if (f.colour == kColourNone || !(f.styles & text::kStyleSuper)) return -1;
    const std::string c = control_->chars(p, p + 1);
    return c.size() == 1 && g_ascii_isdigit(c[0]) ? c[0] - '0' : -1;
  };
  if (digitOfNumber(position) < 0) return 0;
  long start = position;
  while (digitOfNumber(start - 1) >= 0) --start;
  long number = 0;
  for (long p = start; digitOfNumber(p) >= 0 && number < 100000000; ++p) number = number * 10 + digitOfNumber(p);
  return number;
}

bool TextWindow::footnotesEdit(bool editOnly) {
  LxFrame* f = frame();
  // Notes of notes would be folded into the note text: a notes editor has none.
  if (!f || f->textMode || notesFrame() || notesEditor_) return false;
  if (std::string error; !ensureFolder(&error)) {
    ui::lxErrorMessage("Cannot make a folder for the notes: %s", error.c_str());
    return false;
  }
  long number = 0;
  if (!editOnly) {
    number = footnoteNumberAt(control_->selection().second);
    if (number == 0) {
      const long before = control_->length();
      number = text::rtf_note_add(doc_);
      control_->setMarkup("\x1E" + std::to_string(number) + "\x1F ", false, true);
      if (control_->length() == before) {  // protected text selected: nothing was inserted
        doc_.notes.pop_back();
        return false;
      }
      control_->setModified(true);
    }
  }
  const std::string path = folder_->file(kNotesFileName);
  std::string error;
  if (!text::text_file_replace(path, text::rtf_notes_document(doc_), "", &error)) {
    ui::lxErrorMessage("%s: Error creating RTF file (%s)", path.c_str(), error.c_str());
    return false;
  }
  if (gui::shellServices().historySkipNext) gui::shellServices().historySkipNext();
  LxFrame* opened = gui::frameOpenFile(f, path, gui::MODE_TEXT, text::kKindRtf, 0);
  TextWindow* notes = textViewOf(opened);
  if (!notes) return false;
  notesFrame_ = opened->ref();
  notesShown_ = doc_.notes.size();
  ui::send(notes, kMsgSetPartner, 0, reinterpret_cast<ui::LParam>(this));
  ui::send(notes, kMsgGoToNote, ui::WParam(number), 0);
  return true;
}

// A notes editor is closing: with `saved`, its file holds the notes. False
// when they could not be taken (the notes editor then stays open, so that
// nothing typed there is lost).
bool TextWindow::notesDone(bool saved, ui::LParam from) {
  TextWindow* notes = textViewOf(notesFrame());
  if (!notes || reinterpret_cast<ui::LParam>(notes) != from) return true;
  if (saved) {
    const std::string path = folder_->file(kNotesFileName);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Notes pasted into the text meanwhile follow those the editor shows.
    const size_t shown = std::min(notesShown_, doc_.notes.size());
    std::vector<std::string> pasted(doc_.notes.begin() + long(shown), doc_.notes.end());
    doc_.notes.resize(shown);
    const bool read = in && text::rtf_notes_parse(doc_, content.str());
    doc_.notes.insert(doc_.notes.end(), pasted.begin(), pasted.end());
    if (!read) {
      ui::lxErrorMessage("%s: can't read %s", "text_child_done", path.c_str());
      return false;
    }
    control_->setModified(true);
  }
  notesFrame_.reset();
  gtk_widget_grab_focus(GTK_WIDGET(control_->view()));
  return true;
}

bool TextWindow::tellPartner(bool saved) {
  auto partner = partner_.lock();
  if (!partner) return true;
  ui::Result r = ui::send(partner, kMsgNotesDone, saved ? 1 : 0, reinterpret_cast<ui::LParam>(this));
  return r != 0;
}

bool TextWindow::closeNotesEditor() {
  LxFrame* notes = notesFrame();
  if (!notes) return true;
  gui::frameCommand(*notes, gui::ID_EXIT, 0, 0);
  return notesFrame() == nullptr;
}

void TextWindow::renumberFootnotes() {
  LxFrame* f = frame();
  // While the notes editor is open its numbers must stay as they are.
  if (!f || notesFrame() || doc_.notes.empty()) return;
  const auto [start, end] = control_->selection();
  // The text with its footnotes, read again: notes and references are
  // numbered in the order the references stand in.
  const std::string rtf = text::text_save_bytes(".rtf", control_->rtf(), doc_, text::kKindRtf, f->textMode);
  text::rtf_out fresh(f->textMode, doc_.utf8_flavour);
  text::text_document_load(rtf, text::kKindRtf, fresh);
  doc_ = std::move(fresh);
  control_->setRtf(doc_.buffer);
  control_->setModified(true);
  control_->setSelection(start, end);
}

}  // namespace lexmere::textgui
