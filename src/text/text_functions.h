// The script-level functions of the text layer, registered in the function
// registry under their upper-case names for expressions, scripts and
// plug-ins.
#pragma once

namespace lexmere::text {

void registerTextFunctions();

// The groups registerTextFunctions() registers, one per source file.
void register_unicode_functions();   // UCS2, UCS2_7BIT, UTF8, UTF8_TO_LXM
void register_string_functions();    // DESTYLE, CVTRAN, LXUPPER, EXTRACT, TRANSCR, VOC, ...
void register_process_functions();   // C_RUN, DIRCH, GETPID, APPNAME, NORMAPPNAME, F_READ
void register_utility_functions();   // TABULATE, TOSTRING, TOTYPE, ADDPATH, REGEX_SUBST, XHB_INDEX, ...

}  // namespace lexmere::text
