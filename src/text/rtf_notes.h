// Footnotes of RTF documents in the text editor. The editor's text view
// cannot show footnotes, so on loading each "{\footnote ...}" group (or
// "{\*\footnote ...}", as other programs write it) is lifted
// into the note list of the rtf_out context (rtf_writer.h) and replaced by a
// green protected superscript number "{\protect\cf<green>\super <n>}"; the
// notes are edited in a notes document of their own; on saving the numbers
// become "\footnote" groups again.
//
// Notes document:
//   <header, UTF-8 flavour>{\b\protect **NOTES**}
//   \par\par LF \qj{{\super\protect **1**} <note 1, ending in "}">
//   ... one such block per note ...
//   }
// The heading is bold, not red: red protected text is a special code to the
// RTF reader, and the heading would vanish in the notes editor.
#pragma once

#include <string>
#include <string_view>

#include "text/rtf_writer.h"

namespace lexmere::text {

// On loading: ctx.buffer holds the document and is replaced by the rewritten
// RTF; the notes, margins, font map and colours of the document land in ctx.
void rtf_footnotes_to_notes(rtf_out& ctx);
// The same for a reading of the document that is not the editor's: its
// cell ends stay as they are. The numbers in the text follow the
// numbered_after notes that the text's target holds already (a paste);
// ctx.notes gets the document's own notes only.
void rtf_take_footnotes(rtf_out& ctx, size_t numbered_after = 0);
// The RTF with each footnote and its number mark left out, for a target
// that keeps no notes.
std::string rtf_drop_footnotes(std::string_view rtf);
// On saving: the RTF of ctx.buffer with the footnotes restored.
std::string rtf_notes_to_footnotes(const rtf_out& ctx);
// A marked-up text as a copy puts it on the clipboard: RTF with a header in
// which the notes after the text ("\N<n>" blocks, lxm_notes.h) are footnotes
// at their numbers. flags: those of lxm_to_rtf besides kRtfHeader.
std::string lxm_to_rtf_with_footnotes(std::string_view text, bool text_mode, unsigned flags);

std::string rtf_notes_document(const rtf_out& ctx);
// Rebuilds the note list from an edited notes document, as written or as a
// rich-text control writes it back. False, the list unchanged, for a text
// without the "**NOTES**" heading, with note numbers other than 1, 2, ...
// in order, or with fewer notes than the list.
bool rtf_notes_parse(rtf_out& ctx, std::string_view notes_rtf);
// Appends an empty note; its number comes back.
int rtf_note_add(rtf_out& ctx);

// Reads the font table of rtf into ctx.font_map; the position after the
// table, 0 when there is none.
size_t rtf_parse_fonttbl_into(std::string_view rtf, rtf_out& ctx);

}  // namespace lexmere::text
