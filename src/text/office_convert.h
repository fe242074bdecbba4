// Word and OpenDocument files to RTF through an installed office suite:
// "soffice --headless --convert-to rtf", started from an argument vector
// with a profile folder of its own (so that an office the user is running
// neither blocks the call nor takes it over) and an output folder of its
// own. The conversion counts only when the converter ended with status 0
// and the RTF is there; a converter still running after the time limit is
// ended by its process id.
#pragma once

#include <string>

namespace lexmere::text {

enum class office_result {
  converted,
  no_source,         // the source is not a file that can be read: nothing is started
  no_suite,          // no office suite on PATH
  not_started,       // the suite could not be started, failed or ran out of time
  no_document,       // it ran but gave no document
  target_is_source,  // the target is the source itself: nothing is started
};

// Converts `source` into `target` (replaced only by a complete conversion;
// a failed one leaves it as it was). *detail: what went wrong, for the log.
office_result office_convert_to_rtf(const std::string& source, const std::string& target, std::string* detail,
                                    int timeout_seconds = 120);

// The office suite's program, or "" when none is installed.
std::string office_program();

// OLE_WORD_TO_RTF(source, target) and OLE_ODT_TO_RTF(source, target).
void register_office_functions();

}  // namespace lexmere::text
