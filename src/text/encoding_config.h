// Building the font and encoding registry from the configuration's font slot
// (slot 33 of CFG): the shell calls encoding_registry_rebuild() each time it
// applies that slot (at start-up and after the configuration dialog).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::text {

// What the registry asks of the window layer about a face. Headless, both
// are absent: installed faces report charset 0 and nothing is enumerated.
struct encoding_gui_hooks {
  int (*face_charset)(const std::string& face) = nullptr;  // the installed face's character set
  void (*enumerate_face)(const std::string& face) = nullptr;
};
void encoding_set_gui_hooks(const encoding_gui_hooks& hooks);

// Slot 33 is an array of font entries, each an array read by its length:
//   {table, face}                          charset of the installed face
//   {table, face, default face}            charset 0; the first such default
//                                          face becomes the registry's
//   {table, face, "[41-5A|370-3FF"}        as two items, with Unicode ranges
//   {table, face, any, "extfont"|other}    as two items; "extfont": external
//   {mode, table, face, reading, charset}  a CJK font; charset "BIG5", "JIS"
//                                          or "GB" (any case)
// Other shapes are ignored; an entry whose face repeats an earlier one is
// dropped with a log line. Table and reading paths may use backslashes and
// another letter case than the files have; relative ones are taken from
// base_dir when it is given, else from the current folder. Sizes are in
// half-points; 0 keeps the current ones. An empty or non-array slot leaves
// the registry empty.
void encoding_registry_rebuild(const xb::Item& slot33, std::string_view base_dir = {}, int default_size = 0,
                               int small_size = 0);

// The same from the public configuration array CFG: the fonts of slot 33,
// the sizes FONTSIZEMAX (slot 12) and FONTSIZEMIN (slot 13) in points. The
// shell's font-registry hook for slot 33.
void encoding_registry_rebuild_from_cfg();

}  // namespace lexmere::text
