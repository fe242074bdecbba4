/*
 * Registers the script function RTF_TO_LXM, which converts its first argument from RTF to
 * marked-up text and returns an empty string for a non-string argument.
 */
#include "text/rtf_functions.h"

#include "runtime/core/registry.h"
#include "text/text_document.h"

namespace lexmere::text {
namespace {

xb::Item fnRtfToLxm(xb::Args& a) {
  if (!a.isString(0)) return xb::str("");
  return xb::str(rtf_document_to_lxm(a.strAt(0)));
}

}  // namespace

void register_rtf_functions() {
  static const xb::FuncDef defs[] = {
      {"RTF_TO_LXM", fnRtfToLxm},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
