// The keyboard layout file a configuration names ("keyboard.str", a table
// of 94 records of up to 24 text fields) read into the layouts, every
// entry then used.
#include "fuzz_target.h"
#include "runtime/core/item.h"
#include "shell/keyboard_file.h"
#include "text/string_functions.h"

LEXMERE_FUZZ_TARGET(keyboard) {
  lexmere::fuzz::ScratchDir dir;
  const std::string file = dir.write("keyboard.str", input);
  lexmere::fuzz::refusedOrDone([&] {
    xb::Item layouts = lexmere::shell::kbd_empty_layouts();
    lexmere::shell::cfg_read_kbd(file, layouts);
    for (const xb::Item& layout : layouts.elements())
      for (const xb::Item& state : layout.elements())
        for (const xb::Item& key : state.elements())
          if (key.isString()) lexmere::text::cvdetran(key.asString());
  });
  lexmere::fuzz::closeAllTables();
}
