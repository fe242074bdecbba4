// The dialog functions of the procedures and converters (LXMPROC_<NAME>_UI
// and the dialog entries MERGE, REVERT, CONVSTAND, CONVGBIG5, CONVFOX):
// each asks through its form, calls its procedure by name with what was
// collected and shows the result. A procedure called without arguments
// while the window layer is there runs its dialog function.
#pragma once

#include <optional>

#include "runtime/core/item.h"

namespace lexmere::procs {

// What a dialog function answers after its procedure ran: .T. when the
// procedure answered .T.
xb::Item succeeded(const std::optional<xb::Item>& result);
// Whether the result is to be shown: the procedure ran and did not answer .F.
bool worth_showing(const std::optional<xb::Item>& result);
// Whether the procedure is there; when it is not, the user is told and the
// form is not shown.
bool available_or_told(const char* procedure);

void register_export_forms();
void register_conversion_forms();
void register_batch_forms();
// All of the above, with LXCURRENT*, CHECKEXISTENCE, PROCEDURES and CONVERT.
void register_procedure_forms();

}  // namespace lexmere::procs
