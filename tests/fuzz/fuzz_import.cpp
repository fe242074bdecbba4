// Delimited text as a user imports it (TEXT2DBF): the text made a new
// table under the options the first member picks, and that table read
// back.
//
// Input members: 0 the options (byte 0: bit 0 UTF-8, bit 1 the first line
// names the fields; byte 1 the delimiter, byte 2 the quote, each an index
// into the lists below), 1 the text file.
#include "fuzz_target.h"
#include "procs/import_functions.h"

namespace {

const char* const kDelimiters[] = {",", ";", "tab", "", "||", "Chr(9)", " "};
const char* const kQuotes[] = {"", "\"", "'", "\"\""};

template <size_t N>
const char* pick(const char* const (&list)[N], std::string_view options, size_t at) {
  return list[at < options.size() ? static_cast<unsigned char>(options[at]) % N : 0];
}

}  // namespace

LEXMERE_FUZZ_TARGET(import) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 2);
  if (!m.has(1)) return;
  const std::string_view options = m.at(0);
  lexmere::fuzz::ScratchDir dir;
  lexmere::procs::Text2DbfArgs args;
  args.source = dir.write("in.txt", m.at(1));
  args.target = dir.path() + "/out.dbf";
  args.utf8 = !options.empty() && (options[0] & 1);
  args.names = !options.empty() && (options[0] & 2);
  args.delimiter = pick(kDelimiters, options, 1);
  args.quote = pick(kQuotes, options, 2);
  lexmere::fuzz::refusedOrDone([&] {
    if (lexmere::procs::text_to_dbf(args)) lexmere::fuzz::readTable(args.target, "LXMRDD");
  });
  lexmere::fuzz::closeAllTables();
}
