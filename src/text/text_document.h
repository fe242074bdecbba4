// The documents of the text editor as files: which kind a file is read as,
// the RTF the editor's control is filled with, the bytes a save writes, and
// replacing a file safely with a backup copy.
//
// Kinds (the frame's text kind):
//   0 decide: RTF for a ".rtf" name whose text starts "{\rtf" or "{\urtf",
//     else 5 for UTF-8 text beyond ASCII, else 3
//   1 RTF (a text without the RTF signature is read as 0 is)
//   2 the program's own marked-up text
//   3 raw text (line ends are paragraph ends)
//   4 HTML (saving only)
//   5 UTF-8 text
//   6 UTF-8 text with a byte-order mark (a file starting EF BB BF)
//   7 word-processor document, 8 OpenDocument file (converted to RTF first)
// What a save writes depends on the name: ".html" HTML, ".rtf" RTF, any other
// name text of the kind, each note appended as "\N<n>\n <note>".
#pragma once

#include <string>
#include <string_view>

#include "text/rtf_writer.h"

namespace lexmere::text {

enum text_kind : int {
  kKindDecide = 0,
  kKindRtf = 1,
  kKindMarkup = 2,
  kKindRaw = 3,
  kKindHtml = 4,
  kKindUtf8 = 5,
  kKindUtf8Bom = 6,
  kKindWord = 7,
  kKindOpenDocument = 8,
};

bool has_rtf_signature(std::string_view content);
bool has_byte_order_mark(std::string_view content);

// Every way of opening a file for editing (a file dialog's filter, a typed
// name, the recent-file menu, the command line, a drop) asks for a kind;
// these two decide what the file is read as, and so what a save writes.
// By name: ".rtf" is RTF, ".doc" and ".docx" a word-processor document,
// ".odt" an OpenDocument file, whatever was asked; other names keep the kind.
int text_kind_for_name(std::string_view path, int requested);
// By content, once read: an RTF document (kind 1, or 0 with an ".rtf" name)
// is RTF when it has the signature; any other text that starts with the
// byte-order mark is UTF-8 with the mark (6). A text whose kind is left to
// its content (0, or 1 without the signature) is UTF-8 (5) when it is valid
// UTF-8 with characters beyond ASCII (a legacy text practically never is),
// else raw text (3). A text asked for as UTF-8 that is not valid UTF-8 is
// read as raw text, and *notUtf8 says so.
int text_kind_for_load(std::string_view path, std::string_view content, int kind, bool* notUtf8 = nullptr);
// Why a file's content cannot be edited as a text, "" when it can: the
// marked-up text ends at a NUL byte, so a text holding one (UTF-16, a
// binary file) would be cut there, and a text with the UTF-8 byte-order
// mark that is not UTF-8 would lose its other bytes.
std::string text_refusal(std::string_view content);
// lxm_to_rtf flags a kind is read with (before the text-mode and UTF-8
// flavour bits).
unsigned text_load_flags(int kind);
// Read flags (text_writer.h) of the text a kind is saved as.
unsigned text_save_flags(int kind, bool text_mode);

// Fills ctx with the RTF of a file's content of an already decided kind
// (text_kind_for_load): an RTF document has its footnotes lifted into the
// note list, other text is converted. The RTF is ctx.buffer.
void text_document_load(std::string_view content, int kind, rtf_out& ctx);
// Fills ctx with the RTF of marked-up text converted with lxm_to_rtf
// flags (the text-mode and UTF-8 flavour bits are added from ctx).
void text_document_from_markup(std::string_view text, unsigned flags, rtf_out& ctx);
// An empty document (a file that is missing or cannot be read).
void text_document_empty(rtf_out& ctx);

enum class save_format { Html, Rtf, Text };
save_format save_format_for(std::string_view path);

// The kind Save As gives a file: the one its typed name asks for (".rtf"
// RTF, ".html" HTML, ".txt" formatted text unless the chosen filter is
// another text kind), else the chosen filter's. `path_for_save_as` adds
// the kind's extension (text_kind_extension) to a name that has none.
int text_save_as_kind(std::string_view path, int filter_kind);
std::string path_for_save_as(std::string path, int kind);
// ".rtf", ".txt" or ".html" for the kinds that have an extension of their
// own (RTF, formatted text, HTML), else "".
std::string_view text_kind_extension(int kind);

// The line end a text file uses: LF when its first line ends in a bare
// LF, else CR LF (also for a text of one line).
std::string_view text_line_end(std::string_view content);

// The bytes a save of the control's RTF (its footnote numbers standing for
// ctx.notes) writes under `path`. Text ends its lines with line_end.
std::string text_save_bytes(std::string_view path, std::string_view control_rtf, const rtf_out& ctx, int kind,
                            bool text_mode, std::string_view line_end = "\r\n");

// The lxm text of a note as a text save appends it.
std::string text_note_markup(const rtf_out& ctx, size_t index, unsigned flags);

// An RTF document as marked-up text (rtf_to_lxm's flags and line end), its
// footnotes kept as the editor's load and text save keep them: a footnote
// number in the text and the notes appended as "\N<n>\n <note>". The
// numbers in the text follow numbered_after notes that its target has.
std::string rtf_document_to_lxm(std::string_view rtf, unsigned flags = 0, std::string_view line_end = "\n",
                                size_t numbered_after = 0);

// Writes `bytes` to a fresh temporary file beside `path` (flushed, with the
// old file's permissions), keeps the old file as `backup` (when not empty)
// and renames the new file into place. On failure nothing changed, and the
// reason is in *error. *backupFailed tells whether the save went through
// without a backup.
bool text_file_replace(const std::string& path, std::string_view bytes, const std::string& backup,
                       std::string* error, bool* backupFailed = nullptr);

// The write call of text_file_replace; tests put a failing one in.
extern long (*text_file_write)(int fd, const void* data, unsigned long size);

}  // namespace lexmere::text
