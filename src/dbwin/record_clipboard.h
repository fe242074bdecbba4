// The record clipboard: records and rectangles of cells copied between
// database views, held by the script level as an array whose first element
// is its kind and whose other elements are its rows:
//   "records"  each row an array of {field name, value}, one per field;
//   "cells"    each row an array of values, one per copied column;
//   "text"     each row a line of text.
// An empty clipboard is the empty array.
//
// Its text form (what goes to the system clipboard), rows joined by CR LF:
// | row kind | written as                                               |
// |----------|----------------------------------------------------------|
// | records  | per pair: name, " ", TOSTRING(value), "  "               |
// | cells    | per value: 0x14, TOSTRING(value), " "                    |
// | text     | the line itself                                          |
// Read back (LX_CLIPBOARD_SET_CELLS), a line of cells loses the blank after
// each value and a CR before its LF, so the text form of cells parses back
// to the same values.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// The clipboard array itself (LX_CLIPBOARD).
xb::Item& record_clipboard();

std::string record_clipboard_text();
// The text form as another program is given it: a value's notes ("\N<n>"
// blocks after its text) do not stay inside the rows but follow them all,
// numbered on from the notes of the values before, and a value's line ends
// are blanks; a single cell is its value alone, lines and notes as stored.
std::string record_clipboard_document();
// LX_CLIPBOARD_SET_CELLS: the clipboard rebuilt from a text (a spreadsheet's
// tab-separated lines, the text form of cells, or any text).
void record_clipboard_set_cells(const std::string& text);

// Registers LX_CLIPBOARD, LX_CLIPBOARD_CLEAR, LX_CLIPBOARD_ADD_RECORD,
// LX_CLIPBOARD_ADD_RECT, LX_CLIPBOARD_TEXT, LX_CLIPBOARD_SET_CELLS,
// LX_CLIPBOARD_PASTE_RECORD, LX_CLIPBOARD_PASTE_INSERT and
// LX_CLIPBOARD_PASTE_CELLS.
void register_record_clipboard_functions();

}  // namespace lexmere::dbwin
