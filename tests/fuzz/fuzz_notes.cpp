// A table's notes file (".stm") taken into the table as a new field
// (NOTEFIELD), the table rebuilt with it read back.
//
// Input members: 0 the notes, 1 the .dbf, 2 its memo (.dbt), 3 its heap
// (.var).
#include "fuzz_target.h"
#include "procs/table_procedures.h"

LEXMERE_FUZZ_TARGET(notes) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 4);
  if (!m.has(1)) return;
  lexmere::fuzz::ScratchDir dir;
  dir.write("t.stm", m.at(0));
  const std::string table = dir.write("t.dbf", m.at(1));
  if (m.has(2)) dir.write("t.dbt", m.at(2));
  if (m.has(3)) dir.write("t.var", m.at(3));
  lexmere::fuzz::refusedOrDone([&] {
    if (lexmere::procs::notefield(table, "NOTES", {})) lexmere::fuzz::readTable(table, "LXMRDD");
  });
  lexmere::fuzz::closeAllTables();
}
