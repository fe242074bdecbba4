// A damaged table's heap rescued into a new table (RECOVERY), with or
// without the table beside it that bounds the record numbers, and the
// rescued table read back.
//
// Input members: 0 the heap (.var), 1 the .dbf beside it.
#include "fuzz_target.h"
#include "procs/table_procedures.h"

LEXMERE_FUZZ_TARGET(recovery) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 2);
  lexmere::fuzz::ScratchDir dir;
  const std::string heap = dir.write("t.var", m.at(0));
  if (m.has(1)) dir.write("t.dbf", m.at(1));
  const std::string target = dir.path() + "/rescued.dbf";
  lexmere::fuzz::refusedOrDone([&] {
    if (lexmere::procs::recovery(heap, target, {})) lexmere::fuzz::readTable(target, "LXMRDD");
  });
  lexmere::fuzz::closeAllTables();
}
