// The procedures that set or index plain texts of the internal 8-bit text.
// Each tells the user what went wrong (user_message.h) and leaves an
// existing target as it was when it fails.
#pragma once

#include <string>

#include "procs/export_run.h"

namespace lexmere::procs {

// COLUMNS: the source's lines set side by side in columns, page by page:
// each page shows `columns` consecutive blocks of `page_length` lines, every
// cell preceded by 0x14 and padded or cut to page_width / columns bytes.
bool columns(const std::string& source, const std::string& target, long columns, long page_width, long page_length);

// The form's answers of LANGINDEX.
struct LangIndexItems {
  std::string text_file;
  std::string opening;          // the delimiter that marks a cited word
  std::string closing;          // a blank: the cited word is one word
  long first_page = 1;
  std::string reference_table;  // made when missing
};
// LANGINDEX: the words the text cites, each under the language (or every
// language of the list of names) named before it, with the pages it is
// cited on, into the reference table (LANGNAME, WORD, PAGES). Names the
// table does not know are left out when it knows any. With extract, the
// word without the extract texts (comma-separated) and commas is the key.
// bStatus("Page n") at each page.
bool langindex(const LangIndexItems& items, const std::string& extract, const Progress& progress);

// SUBJINDEX: the pages of the search file (ended by form feeds, the first
// numbered first_page) on which each term of the list file occurs are
// added to the term's line of the list ("term  3,5"). With upper, terms and
// pages are compared in upper case. bStatus("Page n") per page.
bool subjindex(const std::string& list_file, const std::string& search_file, long first_page, bool upper,
               const Progress& progress);

// ITALICIZE: the source's lines into the source's name with ".itc", every
// word the analyser does not know enclosed in the delimiters, a word
// hyphenated at a line end joined when the analyser knows the whole.
// bStatus("Line n") per line.
bool italicize(const std::string& source, const std::string& opening, const std::string& closing,
               const Progress& progress);

// ACCENTUATE: the source's lines into the source's name with ".acc", each
// through accent_line. bStep(line number) per line.
bool accentuate(const std::string& source, const Progress& progress);
// ACCLINE: the Cyrillic words of a line with their stress marks, the
// characters around each word and the blanks between them kept; the parts
// of a hyphenated word are stressed one by one.
std::string accent_line(const std::string& line);
// RUSLET: a Cyrillic letter of the legacy page (0x80-0xAF, 0xE0-0xEF).
bool is_cyrillic_letter(unsigned char c);

void register_text_procedures();

}  // namespace lexmere::procs
