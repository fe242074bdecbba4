// The small text files beside tables and the program: a table's .inf
// metadata (split, every key read, written back out), a configuration file
// and the history file.
//
// Input members: 0 the .inf text, 1 a configuration file, 2 a history file.
#include "db/inf_file.h"
#include "fuzz_target.h"
#include "runtime/core/memvar.h"
#include "shell/config.h"
#include "shell/history.h"

LEXMERE_FUZZ_TARGET(settings) {
  using namespace lexmere;
  const fuzz::Members m = fuzz::splitMembers(input, 3);
  fuzz::refusedOrDone([&] {
    const db::InfLines lines = db::inf_split(m.at(0));
    for (const char* key : {"AliasSet", "Index", "Filter", "Fields", "DBINFO", "Link[]", "Alias1[]", "Note"})
      db::inf_get(lines, key);
    db::inf_alias_set(lines);
    db::inf_entries(lines, "Alias1");
    db::inf_split(db::inf_text(lines));
  });
  if (m.has(1)) {
    fuzz::ScratchDir dir;
    const std::string name = dir.write("config.str", m.at(1));
    fuzz::refusedOrDone([&] {
      xb::Item cfg = xb::Item::array(35);
      shell::cfg_read_file(cfg, name);
    });
  }
  if (m.has(2)) {
    fuzz::ScratchDir dir;
    dir.write("history.str", m.at(2));
    fuzz::refusedOrDone([&] {
      xb::memvar::declarePublic("INIT_DIR")->value = xb::str(dir.path() + "/");
      shell::history_free();
      shell::history_read();
      shell::history_entries();
      shell::history_free();
    });
  }
}
