// PROCEDURES (the Procedures menu entry): the batch procedures offered by
// name, the chosen one run, and the table that was open given back; and
// CONVERT, one of them, which offers the converters by description.
#pragma once

#include <string>
#include <vector>

namespace lexmere::procs {

// The procedures in the order the list shows them.
const std::vector<std::string>& procedure_names();
// The converters: description and function, in the order of the list.
struct Converter {
  std::string description;
  std::string function;
};
const std::vector<Converter>& converters();

void register_procedures_menu();

}  // namespace lexmere::procs
