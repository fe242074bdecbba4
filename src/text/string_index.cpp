/*
 * Reads and writes single bytes of a script string by a 1-based or end-relative index. Both entry
 * points use position() to turn the index into a 0-based offset. Bad types and out-of-range
 * indexes go through the error block, and the caller gets the handler's result or the unchanged
 * string.
 */
#include "text/string_index.h"

#include "runtime/core/error.h"

namespace lexmere::text {
namespace {

// The 0-based position of index in s, or -1 when outside.
long position(const xb::Item& s, const xb::Item& index) {
  if (!index.isNumeric()) return -1;
  const long len = static_cast<long>(s.strLen());
  const long i = static_cast<long>(index.asInt());
  // For a 5-byte string, index 2 gives 1, index -1 gives 4, and index 6 or -6 falls outside and
  // gives -1.
  const long at = i > 0 ? i - 1 : len + i;
  return i == 0 || at < 0 || at >= len ? -1 : at;
}

}  // namespace

xb::Item string_index_get(const xb::Item& s, const xb::Item& index) {
  const xb::Item args[] = {s, index};
  if (!s.isString() || !index.isNumeric()) return xb::errorSubst(xb::EG_ARG, 1068, "array access", args);
  const long at = position(s, index);
  if (at < 0) return xb::errorSubst(xb::EG_BOUND, 1132, "array access", args);
  return xb::str(std::string(1, s.asString()[static_cast<size_t>(at)]));
}

xb::Item string_index_put(const xb::Item& s, const xb::Item& index, const xb::Item& c) {
  const xb::Item args[] = {s, index, c};
  if (!s.isString()) {
    xb::errorRT(xb::EG_ARG, 1069, "array assign", args);
    return s;
  }
  const long at = position(s, index);
  if (at < 0) {
    xb::errorRT(xb::EG_BOUND, 1133, "array assign", args);
    return s;
  }
  char byte;
  if (c.isString() && !c.asString().empty()) {
    byte = c.asString()[0];
  } else if (c.isNumeric()) {
    // Only the low 8 bits of a number are kept, so 321 stores the byte 65.
    byte = static_cast<char>(c.asInt() & 0xFF);
  } else {
    xb::errorRT(xb::EG_BOUND, 1133, "array assign", args);
    return s;
  }
  std::string out = s.asString();
  out[static_cast<size_t>(at)] = byte;
  return xb::str(std::move(out));
}

}  // namespace lexmere::text
