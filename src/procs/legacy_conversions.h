// The conversions of legacy texts as C++ functions: CCREAD (CCDOS GB or
// Big5 text to marked-up text), LEXIC (LEXICON style marks to style
// codes), CONVTABLE (characters or strings replaced through a conversion
// table, in a text file or the text fields of a table) and
// RTF_TO_LXM_DIRECT. The script-level functions of the same names read
// their arguments into these calls. Each tells the user what went wrong
// (user_message.h) and answers false when it wrote nothing; a target that
// is the source itself is refused before anything is written.
#pragma once

#include <string>

#include "procs/export_run.h"
#include "runtime/core/item.h"

namespace lexmere::procs {

enum class CjkEncoding { Gb, Big5 };
bool cc_read(const std::string& source, const std::string& target, CjkEncoding encoding);

bool lexicon_read(const std::string& source, const std::string& target);

struct ConvTableArgs {
  std::string source;
  std::string target;
  std::string field;           // a table's field to convert; empty: every field
  std::string table;           // "GB" or "Big5": the built-in tables; else a table file
  std::string opening, closing;  // put around each replacement of a user table
  std::string source_field, target_field;  // the user table's fields
  std::string convert_folder;  // of the built-in tables; empty: the program's
  xb::Item status;             // receives "Offset %d" before each piece of a text
  // A table's walk: bInit(record count), bStep(record number) answering .F.
  // ends it (the records copied so far stay). None given: the percentage
  // display while the window layer is present.
  Progress progress;
};
bool conv_table(const ConvTableArgs& args);

bool rtf_to_lxm_direct(const std::string& source, const std::string& target);

// CCREAD, LEXIC, CONVTABLE (and its steps), RTF_TO_LXM_DIRECT, UNO_PROPS.
void register_legacy_functions();

}  // namespace lexmere::procs
