/*
 * Builds the header of a new DBF table from a field list, writes and reads back the record number
 * kept in header bytes 12-31, and tells DBF files from others by their first eight bytes.
 * build_header checks the name, type and width of each field while it lays out its 32-byte
 * descriptor, and it adds up each field's displacement from 1 to get the record length. It then
 * fills in the version from header_version, the creation date and both lengths. saved_record_bytes
 * and saved_record_number undo each other, and keeps_saved_record decides whether a header may
 * take the number at all.
 */
#include "db/dbf_header.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/field_names.h"

namespace lexmere::db {

namespace codec = xb::rdd::codec;

namespace {

// Limits on the header length and the record length; build_header rejects any structure that goes
// over either one.
constexpr size_t kMaxHeader = 65535;
constexpr size_t kMaxRecord = 65535;


bool isMemo(char t) { return t == 'M' || t == kUnicodeMemoType; }
// A structure with a Unicode memo field has every memo 4 wide (.fpt
// pointers); otherwise a given 4 is kept and any other width becomes 10.
int memoWidth(int given, bool unicodeMemo) { return unicodeMemo || given == 4 ? 4 : 10; }

bool takesDecimals(char t) { return t == 'N' || t == 'F' || t == 'I'; }

std::string typeName(char t) {
  if (t >= 0x20 && t < 0x7F) return std::string("\"") + t + "\"";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned char>(t));
  return buf;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

bool is_known_field_type(char t) {
  switch (t) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case 'M':
    case 'I':
    case 'V':
    case kUnicodeCharType:
    case kUnicodeMemoType: return true;
    default: return false;
  }
}

// The version is overwritten for each memo field, so the last one decides. Without a Unicode memo
// field, M(4) followed by M(10) gives 0x83, and M(10) followed by M(4) gives 0xF5. A structure
// with no memo field keeps 0x03.
uint8_t header_version(const std::vector<FieldDef>& fields) {
  bool unicodeMemo = false;
  for (const FieldDef& f : fields)
    if (f.type == kUnicodeMemoType) unicodeMemo = true;
  uint8_t version = 0x03;
  for (const FieldDef& f : fields) {
    if (!isMemo(f.type)) continue;
    int w = memoWidth(f.len, unicodeMemo);
    version = w == 10 ? 0x83 : 0xF5;
  }
  return version;
}

bool build_header(const std::vector<FieldDef>& fields, std::string& header, std::string* why) {
  if (fields.empty()) return fail(why, "a table needs at least one field");
  std::vector<std::string> names;
  for (const FieldDef& f : fields) names.push_back(f.name);
  if (const std::string twice = xb::rdd::repeatedFieldName(names); !twice.empty())
    return fail(why, "two fields are named " + twice);
  // 32 bytes of table header, 32 per descriptor and 2 for the 0x0D 0x00 terminator. Three fields
  // give 130 bytes; 2,046 fields give 65,506 and 2,047 give 65,538, which is rejected.
  size_t headerLen = 32 * fields.size() + 34;
  if (headerLen > kMaxHeader)
    return fail(why, "a table of " + std::to_string(fields.size()) +
                         " fields would need a header of more than 65,535 bytes");
  bool unicodeMemo = false;
  for (const FieldDef& f : fields)
    if (f.type == kUnicodeMemoType) unicodeMemo = true;

  std::string h(headerLen, '\0');
  auto* b = reinterpret_cast<uint8_t*>(h.data());
  // Starts at 1 because byte 0 of each record is the deleted flag. After the loop it holds the
  // record length.
  uint64_t disp = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    std::string name = trimmed(f.name);
    // The name is cut to 10 bytes, so byte 10 of the descriptor stays NUL.
    if (name.size() > 10) name.resize(10);
    if (name.empty()) return fail(why, "field " + std::to_string(i + 1) + " has no name");
    if (!is_known_field_type(f.type)) return fail(why, "field " + name + " has the unknown type " + typeName(f.type));
    int width;
    switch (f.type) {
      case 'M':
      case kUnicodeMemoType: width = memoWidth(f.len, unicodeMemo); break;
      case 'V': width = 6; break;
      case 'D': width = 8; break;
      case 'L': width = 1; break;
      // Two bytes per character, so a given length of 20 becomes a width of 40.
      case kUnicodeCharType: width = 2 * f.len; break;
      default: width = f.len; break;
    }
    int dec = takesDecimals(f.type) && f.dec > 0 ? f.dec : 0;
    if (width < 1) return fail(why, "field " + name + " has the width " + std::to_string(f.len));
    // With decimals the width must fit in the single byte 16.
    if (width > 65535 || (dec > 0 && width > 255))
      return fail(why, "field " + name + " is too wide (" + std::to_string(width) + ")");
    if (dec > 255) return fail(why, "field " + name + " has too many decimals");

    // Descriptor i follows the 32-byte table header and the i descriptors before it.
    uint8_t* d = b + 32 * (i + 1);
    std::memcpy(d, name.data(), name.size());
    d[11] = static_cast<uint8_t>(f.type == 'V' ? 'C' : f.type);
    if (f.type == 'V') {
      d[12] = 'V';
      // Only the low three bytes are written: a displacement of 300 (0x12C) gives 0x2C, 0x01, 0x00
      // in bytes 13-15.
      d[13] = static_cast<uint8_t>(disp);
      d[14] = static_cast<uint8_t>(disp >> 8);
      d[15] = static_cast<uint8_t>(disp >> 16);
    } else {
      // A displacement whose low byte is 'V' would mark a variable field.
      uint64_t written = (disp & 0xFF) == 0x56 ? disp + 1 : disp;
      // For example, a displacement of 86 (0x56) is written as 87. The running disp is not
      // changed, so the fields after it keep their true offsets.
      codec::putLe32(d + 12, static_cast<uint32_t>(written));
    }
    if (dec > 0) {
      d[16] = static_cast<uint8_t>(width);
      d[17] = static_cast<uint8_t>(dec);
    } else {
      // A 16-bit width: a C field of 300 puts 0x2C in byte 16 and 0x01 in byte 17.
      codec::putLe16(d + 16, static_cast<uint32_t>(width));
    }
    disp += static_cast<uint64_t>(width);
  }
  // disp is now 1 plus the sum of all widths, which is the record length.
  if (disp > kMaxRecord)
    return fail(why, "the record would be " + std::to_string(disp) + " bytes long; at most 65,535 are possible");

  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  b[0] = header_version(fields);
  b[1] = static_cast<uint8_t>(t.tm_year % 100);
  b[2] = static_cast<uint8_t>(t.tm_mon + 1);
  b[3] = static_cast<uint8_t>(t.tm_mday);
  codec::putLe16(b + 8, static_cast<uint32_t>(headerLen));
  codec::putLe32(b + 10, static_cast<uint32_t>(disp));
  // The terminator goes at headerLen - 2; the last header byte stays 0 from the initial fill.
  b[headerLen - 2] = 0x0D;
  header = std::move(h);
  return true;
}

// For 42, "%10u" gives eight blanks and "42", stored as eight NUL bytes followed by '4' and '2'.
// Bytes 10-18 stay NUL (header offsets 22-30) and the last byte (offset 31) is 0x01.
std::string saved_record_bytes(uint32_t recNo) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%10u", recNo);
  std::string out(20, '\0');
  for (size_t i = 0; i < 10; ++i) out[i] = digits[i] == ' ' ? '\0' : digits[i];
  out[19] = '\x01';
  return out;
}

// Drops the NUL bytes of the first 10, skips leading blanks and reads digits up to the first
// non-digit. A value past 32 bits answers UINT32_MAX; no digits at all answers 0.
uint32_t saved_record_number(std::string_view bytes) {
  std::string text;
  for (char c : bytes.substr(0, 10))
    if (c != '\0') text.push_back(c);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    if (n > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(n);
}

// Indexes are header offsets. 12-21 must be digits or NUL, 22-23 and 28-30 NUL, and 31 must be
// 0x01. The change count at 24-27 is ignored in both tests, so a header that is all zeros apart
// from it counts as a new table.
bool keeps_saved_record(std::string_view h) {
  if (h.size() < 32) return false;
  auto v = static_cast<uint8_t>(h[0]);
  if (v != 0x03 && v != 0x83 && v != 0xF5) return false;
  bool zeros = true;
  for (size_t i = 12; i < 32; ++i)
    if (h[i] != '\0' && (i < 24 || i > 27)) zeros = false;
  if (zeros) return true;
  for (size_t i = 12; i < 22; ++i)
    if (h[i] != '\0' && (h[i] < '0' || h[i] > '9')) return false;
  for (size_t i : {22, 23, 28, 29, 30})
    if (h[i] != '\0') return false;
  return h[31] == '\x01';
}

bool looks_like_dbf(std::string_view first8) {
  if (first8.size() < 8) return false;
  switch (static_cast<uint8_t>(first8[0])) {
    case '0':
    case '1':
    case 0x03:
    case 0x83:
    case 0xE5:
    case 0xF5:
    case 0x06:
    case 0x86:
    case 0xE6:
    case 0xF6: break;
    default: return false;
  }
  // The count is read as signed, so a count whose top bit is set reads negative and passes the
  // test.
  auto count = static_cast<int32_t>(codec::le32(reinterpret_cast<const uint8_t*>(first8.data()) + 4));
  return count <= 1000000000;
}

}  // namespace lexmere::db
