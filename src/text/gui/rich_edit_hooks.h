// What the rich-edit layer calls on other subsystems: the frames' link
// lookups, the link dialog and the field adapters of the database
// windows, the morphology dialog, the syntax box and the pinyin input
// band. Each subsystem installs its entry at start-up; until then the
// layer logs that the function is not available.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace lexmere::gui {
class LxFrame;
}

namespace lexmere::textgui {

class RichEdit;

struct re_hooks {
  // frame_consult_link (frame of the control, text, control, n).
  std::function<void(RichEdit&, const std::string& text, int n)> consultLink;
  // frame_follow_link (frame of the control, word, control).
  std::function<void(RichEdit&, const std::string& word)> followLink;
  // link_dialog (control, editing an existing link, its text after the
  // kind, start, end, field number).
  std::function<void(RichEdit&, bool existing, const std::string& text, long start, long end, long fno)> linkDialog;
  // field_edit_begin for a text frame bound to a memo: field n of the
  // frame's table, at its current record, into the control, which then
  // carries "fno" and "recno". False (the control untouched) when the
  // field gives no value for editing.
  std::function<bool(RichEdit&, gui::LxFrame& frame, long field)> fieldEditBegin;
  // field_edit_commit: the text of a control that edits a field ("fno",
  // "recno") goes to the table now; the control is left unmodified. False
  // when the table did not take it (the control keeps it, modified).
  std::function<bool(RichEdit&)> fieldEditCommit;
  // morpho_analyse_word on the word at the control's caret, which the
  // morphology finds: letters only, none on a blank or on punctuation.
  std::function<void(RichEdit&)> morphoAnalyseWord;
  // syntbox_create (sentence, variant 1, one second, four readings).
  std::function<void(const std::string& sentence, int variant, int seconds, int readings)> syntboxCreate;
  // ime_activate: the pinyin input band types into the control.
  std::function<void(RichEdit&)> imeActivate;
  // The pinyin input band of a frame (band 1), made for the frame's first
  // rich-edit control.
  std::function<GtkWidget*(gui::LxFrame&)> inputBand;
  // The character information line of the control's frame (part 2: the
  // face; part 3: the line).
  std::function<void(RichEdit&, int part, const std::string& text)> statusText;
};
re_hooks& reHooks();

}  // namespace lexmere::textgui
