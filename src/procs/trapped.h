// Runs a step of an export with run-time errors caught: a failing open, a
// corrupt record or a condition that does not compile ends the step with its
// error text instead of reaching the program's error handler, so the export
// can report it and answer .F. A BREAK of the caller's own code (a progress
// block that cancels) is not an error: it goes on to the caller's BEGIN
// SEQUENCE once the export has closed its files.
#pragma once

#include <string>

#include "runtime/core/error.h"
#include "shell/native_block.h"

namespace lexmere::procs {

// The text of an error object: its description, the operation and the file.
std::string error_text(const xb::ErrorObj& error);

// Calls fn() (which answers bool); false with *error set when a run-time
// error ended it.
template <class Fn>
bool trapped(Fn&& fn, std::string* error) {
  struct ErrorBreak {
    std::string text;
  };
  try {
    xb::ErrorBlockScope guard(shell::make_native_block([](std::span<const xb::Item> args) -> xb::Item {
      std::string text = "Run-time error";
      if (!args.empty())
        if (auto* obj = args[0].asObject())
          if (obj->classDef() == xb::ErrorObj::errorClass()) text = error_text(*static_cast<xb::ErrorObj*>(obj));
      throw ErrorBreak{text};
    }));
    return fn();
  } catch (const ErrorBreak& e) {
    *error = e.text;
  } catch (const xb::ErrorThrow& e) {
    *error = error_text(*e.error());
  }
  return false;
}

}  // namespace lexmere::procs
