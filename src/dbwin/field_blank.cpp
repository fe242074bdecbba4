/*
 * Gives the value a blanked field of each one-character type code holds, or NIL for an unknown
 * code.
 */
#include "dbwin/field_blank.h"

namespace lexmere::dbwin {

xb::Item blank_value(char type) {
  switch (type) {
    case 'C': case 'M': case 'V': case 0x1A: case 0x1C: return xb::str("");
    case 'N': case 'I': case 'F': return xb::num(0);
    case 'D': return xb::Item::date(0);
    case 'L': return xb::lgc(false);
    default: return {};
  }
}

}  // namespace lexmere::dbwin
