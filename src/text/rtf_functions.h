// The script-level functions of the RTF and HTML conversions, registered in
// the function registry under their upper-case names.
#pragma once

namespace lexmere::text {

// RTF_TO_LXM(rtf): the marked-up text of an RTF text (line ends LF).
void register_rtf_functions();

}  // namespace lexmere::text
