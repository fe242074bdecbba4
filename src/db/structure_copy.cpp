/*
 * Rewrites a table's records into a new table of another structure, field by field as the
 * structure rows direct. copy_into_structure reads both layouts, lets Copier open the heap and
 * memo files, then reads old records in batches, builds each new record from a blank template and
 * has Copier convert each mapped field, writing each batch at the same record positions. Copier
 * passes values between types as text: oldText renders the old value, put stores it, reporting
 * values that do not fit and failing on I/O faults, with only the first failure kept.
 * FASTMODIFYSTRUCTURE checks the rows, holds the files and logs the outcome.
 */
#include "db/structure_copy.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "db/dbf_header.h"
#include "db/table_in_use.h"
#include "db/table_layout.h"
#include "db/var_heap.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/dbt_memo.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/field_names.h"
#include "runtime/rdd/fpt_memo.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/log.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;
using xb::rdd::MemoFile;
namespace codec = xb::rdd::codec;

constexpr uint32_t kRecordsPerRead = 4096;

bool isMemo(char t) { return t == 'M' || t == kUnicodeMemoType; }

// When every character is a blank, find_last_not_of gives npos and npos + 1 wraps to 0, so the
// whole text is erased.
std::string rtrimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The number at the start of a text, as VAL reads it: leading blanks, a
// sign, digits and one decimal point; 0 when there is none.
double numberOf(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  // For "  -12.5.3x" n becomes "-12.5" and the answer -12.5; for "abc" or "-" strtod gets no
  // digits and answers 0.
  std::string n;
  if (s[i] == '-' || s[i] == '+') n.push_back(s[i++]);
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      n.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      n.push_back(c);
    } else {
      break;
    }
  }
  return std::strtod(n.c_str(), nullptr);
}

std::string typeLabel(const LayoutField& f) {
  char buf[32];
  switch (f.type) {
    case 'N':
    case 'F': std::snprintf(buf, sizeof buf, "%c(%u,%u)", f.type, f.len, f.dec); return buf;
    case 'I': std::snprintf(buf, sizeof buf, "I(%u)", f.width); return buf;
    case kUnicodeCharType: std::snprintf(buf, sizeof buf, "Unicode character(%u)", f.len); return buf;
    default: std::snprintf(buf, sizeof buf, "%c(%u)", f.type, f.len); return buf;
  }
}

std::string shown(const std::string& text) {
  return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

// The memo file kind of a table, as the table driver chooses it.
int memoKindOf(const TableLayout& layout, const std::string& tablePath) {
  // Certain version bytes fix the kind; otherwise an .fpt file without a .dbt beside the table, or
  // a memo field four bytes wide, chooses FPT, and DBT is the fallback.
  uint8_t v = layout.version;
  if (v == 0x83 || v == 0x8B || v == 0xCB) return xb::rdd::DB_MEMO_DBT;
  if (v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32) return xb::rdd::DB_MEMO_FPT;
  bool fpt = xb::rdd::fileExists(xb::rdd::findExisting(xb::rdd::replaceExtension(tablePath, ".fpt")));
  bool dbt = xb::rdd::fileExists(xb::rdd::findExisting(xb::rdd::replaceExtension(tablePath, ".dbt")));
  if (fpt && !dbt) return xb::rdd::DB_MEMO_FPT;
  for (const LayoutField& f : layout.fields)
    if (isMemo(f.type) && f.width == 4) return xb::rdd::DB_MEMO_FPT;
  return xb::rdd::DB_MEMO_DBT;
}

class Copier {
 public:
  explicit Copier(StructureCopyResult& result) : result_(result) {}

  // The heap file is found beside the table path given; the OS error text is added to the failure
  // when one was set.
  bool openHeap(const std::string& tablePath) {
    std::string path = xb::rdd::findExisting(VarHeap::pathFor(tablePath));
    int os = 0;
    heap_ = VarHeap::open(path, false, false, &os);
    if (!heap_) return fail("cannot open the heap " + path + (os ? std::string(" (") + std::strerror(os) + ")" : ""));
    return true;
  }

  // Opens the memo file of a kind beside the table (once per kind).
  MemoFile* memo(const std::string& tablePath, int kind) {
    // Memo files are cached by kind, so a kind asked twice gives the same object.
    if (auto it = memos_.find(kind); it != memos_.end()) return it->second.get();
    std::string path = xb::rdd::findExisting(
        xb::rdd::replaceExtension(tablePath, kind == xb::rdd::DB_MEMO_FPT ? ".fpt" : ".dbt"));
    int os = 0;
    std::string bad;
    std::unique_ptr<MemoFile> m;
    if (kind == xb::rdd::DB_MEMO_FPT)
      m = xb::rdd::FptMemo::open(path, false, false, &os, &bad);
    else
      m = xb::rdd::DbtMemo::open(path, false, false, &os);
    if (!m) {
      fail("cannot open the memo file " + path + (bad.empty() ? "" : ": " + bad));
      return nullptr;
    }
    MemoFile* raw = m.get();
    memos_[kind] = std::move(m);
    return raw;
  }

  void setMemos(MemoFile* oldMemo, MemoFile* newMemo) {
    oldMemo_ = oldMemo;
    newMemo_ = newMemo;
  }

  // Fills field `nf` of the new record from field `of` of the old one.
  bool convert(uint32_t rec, const LayoutField& of, const uint8_t* src, const LayoutField& nf, uint8_t* dst) {
    // Fields of the same type, width and decimals are copied byte for byte; memo fields only when
    // both sides use one memo file, since the stored block numbers point into it.
    bool sameKind = of.type == nf.type && of.width == nf.width && of.dec == nf.dec;
    if (sameKind && (!isMemo(of.type) || oldMemo_ == newMemo_)) {
      std::memcpy(dst, src, nf.width);
      return true;
    }
    std::optional<std::string> text;
    if (!oldText(rec, of, src, text)) return false;
    // No text (a blank character field) leaves the new field as the blank template filled it.
    if (!text) return true;
    return put(rec, nf, *text, dst);
  }

  bool fail(std::string why) {
    if (result_.error.empty()) result_.error = std::move(why);
    return false;
  }

 private:
  void report(uint32_t rec, const LayoutField& f, const std::string& what) {
    result_.reports.push_back("Record " + std::to_string(rec) + " field " + f.name + ": " + what);
  }

  // Why a memo or V value could not be read whole: the copy stops rather
  // than carry an empty value in its place.
  static std::string notWhole(uint32_t rec, const LayoutField& f, bool cutShort, bool damaged, int os) {
    std::string what = "the value of field " + f.name + " in record " + std::to_string(rec);
    if (cutShort) return what + " lies past the end of its file, which another program has cut short";
    if (damaged) return what + " is damaged: its file does not hold it whole";
    return "cannot read " + what + " (" + std::strerror(os) + ")";
  }

  bool oldText(uint32_t rec, const LayoutField& f, const uint8_t* p, std::optional<std::string>& out) {
    std::string raw(reinterpret_cast<const char*>(p), f.width);
    switch (f.type) {
      case 'C':
        if (!allBlank(raw)) out = rtrimmed(raw);
        return true;
      case 'D':
        // Dates are stored YYYYMMDD and become MM/DD/YYYY; a blank date becomes "  /  /    ",
        // which put leaves blank without a report.
        out = allBlank(raw) ? std::string("  /  /    ") : raw.substr(4, 2) + "/" + raw.substr(6, 2) + "/" + raw.substr(0, 4);
        return true;
      case 'I': {
        uint64_t u = 0;
        // Little-endian bytes, sign-extended from the top bit of the width: two bytes FF FF give
        // 0xFFFF, bit 15 is set, so the value is -1.
        for (uint32_t i = 0; i < f.width && i < 8; ++i) u |= uint64_t{p[i]} << (8 * i);
        if (f.width > 0 && f.width < 8 && ((u >> (8 * f.width - 1)) & 1)) u |= ~uint64_t{0} << (8 * f.width);
        auto v = static_cast<int64_t>(u);
        // Decimals scale the stored integer down: 12345 with two decimals prints as "123.45".
        if (f.dec == 0) {
          out = std::to_string(v);
        } else {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.*f", f.dec, static_cast<double>(v) / std::pow(10.0, f.dec));
          out = buf;
        }
        return true;
      }
      case 'M':
      case kUnicodeMemoType: {
        uint32_t block = 0;
        // A four-byte field holds the block in binary; otherwise it holds decimal digits after
        // leading blanks.
        if (f.width == 4) {
          block = codec::le32(p);
        } else {
          std::string digits = raw.substr(raw.find_first_not_of(' ') == std::string::npos ? raw.size()
                                                                                           : raw.find_first_not_of(' '));
          block = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
        }
        // Block 0, or no memo file open, means an empty memo.
        std::string v = block && oldMemo_ ? oldMemo_->read(block) : std::string();
        if (block && oldMemo_ && oldMemo_->readFailed())
          return fail(notWhole(rec, f, oldMemo_->cutShort(), oldMemo_->damaged(), oldMemo_->lastError()));
        out = f.type == kUnicodeMemoType ? codec::utf16ToUtf8(v) : v;
        return true;
      }
      case 'N':
      case 'F': {
        size_t b = raw.find_first_not_of(' ');
        out = b == std::string::npos ? std::string("0") : raw.substr(b);
        return true;
      }
      case 'V': {
        std::string v;
        // Without a heap the text stays empty; heap_ is opened whenever either table has a V
        // field.
        if (heap_ && !heap_->read(VarRef::decode(p), v, rec))
          return fail(notWhole(rec, f, heap_->cutShort(), heap_->damaged(), heap_->file().lastError()));
        out = std::move(v);
        return true;
      }
      case kUnicodeCharType: {
        std::string v = rtrimmed(codec::utf16ToUtf8(raw));
        if (!v.empty()) out = std::move(v);
        return true;
      }
      default: out = raw; return true;
    }
  }

  bool put(uint32_t rec, const LayoutField& f, const std::string& text, uint8_t* p) {
    switch (f.type) {
      case 'C': {
        // Copies at most the width; the rest keeps the template's blanks. "ABCDEF" into width 4
        // stores "ABCD" and reports it, while cutting only trailing blanks is silent.
        size_t n = std::min<size_t>(text.size(), f.width);
        std::memcpy(p, text.data(), n);
        if (n < text.size() && !allBlank(std::string_view(text).substr(n)))
          report(rec, f, shown(text) + " cut to " + std::to_string(f.width) + " characters");
        return true;
      }
      case 'D': {
        auto digits = [&](size_t from, size_t n) {
          for (size_t i = from; i < from + n; ++i)
            if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
          return true;
        };
        // Only MM/DD/YYYY with digits at positions 0, 3 and 6 converts; other text leaves the date
        // blank, reported unless it holds only blanks and slashes.
        if (digits(0, 2) && digits(3, 2) && digits(6, 4)) {
          std::string ymd = text.substr(6, 4) + text.substr(0, 2) + text.substr(3, 2);
          std::memcpy(p, ymd.data(), 8);
        } else if (text.find_first_not_of(" /") != std::string::npos) {
          report(rec, f, shown(text) + " is not a date MM/DD/YYYY");
        }
        return true;
      }
      case 'I': {
        // The number is scaled by its decimals and rounded half away from zero: "-7.25" with one
        // decimal gives -72.5, stored as -73.
        double d = std::round(numberOf(text) * std::pow(10.0, f.dec));
        // The limit is 2^(8w-1): width 2 gives 32768, so 32767 and -32768 fit while 32768 or
        // -32769 is reported and left as the template's zero bytes.
        double lim = std::ldexp(1.0, static_cast<int>(8 * std::min<uint32_t>(f.width, 8) - 1));
        if (f.width == 0 || f.width > 8 || d >= lim || d < -lim) {
          report(rec, f, shown(text) + " does not fit " + typeLabel(f));
          return true;
        }
        auto u = static_cast<uint64_t>(static_cast<int64_t>(d));
        for (uint32_t i = 0; i < f.width; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
        return true;
      }
      // Only a first character of T, t, Y or y gives 'T'; empty text or anything else gives 'F'.
      case 'L': *p = !text.empty() && std::strchr("TtYy", text[0]) ? 'T' : 'F'; return true;
      case 'M':
      case kUnicodeMemoType: {
        // An empty memo keeps the template's empty block (zero bytes or blanks).
        if (text.empty()) return true;
        if (!newMemo_) return fail("the new table has no memo file");
        std::string data = f.type == kUnicodeMemoType ? codec::utf8ToUtf16(text) : text;
        if (!newMemo_->canHold(data)) {
          report(rec, f, shown(text) + " holds a byte the memo file cannot keep (0x1A)");
          return true;
        }
        uint32_t block = 0;
        // Block 0 asks for a new block written for this record; its number is stored binary in a
        // four-byte field, else right-aligned in ten digits.
        if (!newMemo_->write(0, data, rec, block))
          return fail("cannot write the memo file (" + std::string(std::strerror(newMemo_->lastError())) + ")");
        if (f.width == 4) {
          codec::putLe32(p, block);
        } else {
          char buf[16];
          std::snprintf(buf, sizeof buf, "%10u", block);
          std::memcpy(p, buf, std::min<size_t>(10, f.width));
        }
        return true;
      }
      case 'N':
      case 'F': {
        std::vector<char> buf(static_cast<size_t>(f.width) + 1);
        // A number formatNumber cannot fit in the length and decimals is reported and the field
        // keeps its blanks.
        if (!codec::formatNumber(numberOf(text), f.len, f.dec, buf.data())) {
          report(rec, f, shown(text) + " does not fit " + typeLabel(f));
          return true;
        }
        std::memcpy(p, buf.data(), f.width);
        return true;
      }
      case 'V': {
        if (!heap_) return fail("the table has no heap");
        // An empty reference asks the heap for a new entry; only a Stored result writes a
        // reference, and a status other than the three checked leaves the template's bytes.
        VarHeap::PutResult r = heap_->put(VarRef::empty(), text, rec);
        if (r.status == VarHeap::PutStatus::IoError)
          return fail("cannot write the heap (" + std::string(std::strerror(heap_->file().lastError())) + ")");
        if (r.status == VarHeap::PutStatus::TooLarge) return fail("the heap would pass 4 GiB");
        if (r.status == VarHeap::PutStatus::Stored) r.ref.encode(p);
        return true;
      }
      case kUnicodeCharType: {
        // Converted with a limit of len characters; comparing with the unlimited conversion tells
        // whether text was cut.
        std::string u = codec::utf8ToUtf16(text, f.len);
        if (u.size() < codec::utf8ToUtf16(text).size())
          report(rec, f, shown(text) + " cut to " + std::to_string(f.len) + " characters");
        std::memcpy(p, u.data(), u.size());
        // The rest of the field is filled with UTF-16 little-endian spaces, the byte pair 0x20
        // 0x00.
        for (size_t i = u.size(); i + 1 < f.width; i += 2) {
          p[i] = ' ';
          p[i + 1] = 0;
        }
        return true;
      }
      default: return fail(std::string("unknown field type ") + f.type);
    }
  }

  StructureCopyResult& result_;
  std::unique_ptr<VarHeap> heap_;
  // Opened memo files by kind; oldMemo_ and newMemo_ point into this map and live as long as the
  // Copier.
  std::map<int, std::unique_ptr<MemoFile>> memos_;
  MemoFile* oldMemo_ = nullptr;
  MemoFile* newMemo_ = nullptr;
};

}  // namespace

const StructRow* first_unknown_type(const std::vector<StructRow>& rows) {
  for (const StructRow& r : rows)
    if (!is_known_field_type(r.type)) return &r;
  return nullptr;
}

std::string repeated_field_name(const std::vector<StructRow>& rows) {
  std::vector<std::string> names;
  for (const StructRow& r : rows) names.push_back(r.name);
  return xb::rdd::repeatedFieldName(names);
}

StructureCopyResult copy_into_structure(DbFile& oldFile, const std::string& oldPath, const std::string& newPath,
                                        const std::vector<StructRow>& rows) {
  StructureCopyResult result;
  TableLayout oldL, newL;
  std::string why;
  if (!read_table_layout(oldFile, oldL, &why)) {
    result.error = oldPath + ": " + why;
    return result;
  }
  int os = 0;
  auto newFile = DbFile::open(newPath, DbFile::Mode::ReadWrite, &os);
  if (!newFile || !read_table_layout(*newFile, newL, &why)) {
    result.error = newPath + ": " + (newFile ? why : std::string(std::strerror(os)));
    return result;
  }
  // Row j fills new field j, so the counts must match.
  if (newL.fields.size() != rows.size()) {
    result.error = newPath + ": the table has " + std::to_string(newL.fields.size()) + " fields for " +
                   std::to_string(rows.size()) + " rows";
    return result;
  }
  // old is 1-based: 3 names old field index 2; 0 or a number past the old fields gives nullptr,
  // and the new field stays blank.
  auto oldField = [&](const StructRow& r) -> const LayoutField* {
    return r.old >= 1 && static_cast<size_t>(r.old) <= oldL.fields.size() ? &oldL.fields[static_cast<size_t>(r.old - 1)]
                                                                           : nullptr;
  };

  Copier copier(result);
  bool needHeap = oldL.hasType('V') || newL.hasType('V');
  if (needHeap && !copier.openHeap(oldPath)) return result;
  // An old memo file is needed only when some row takes a memo field, a new one only when the new
  // layout has any.
  bool oldMemo = false, newMemo = false;
  for (const StructRow& r : rows)
    if (const LayoutField* of = oldField(r); of && isMemo(of->type)) oldMemo = true;
  for (const LayoutField& f : newL.fields)
    if (isMemo(f.type)) newMemo = true;
  xb::rdd::MemoFile* readMemo = nullptr;
  xb::rdd::MemoFile* writeMemo = nullptr;
  if (oldMemo && !(readMemo = copier.memo(oldPath, memoKindOf(oldL, oldPath)))) return result;
  // Both kinds are looked up beside oldPath, so the same kind yields the same cached MemoFile and
  // convert may copy block numbers unchanged.
  if (newMemo && !(writeMemo = copier.memo(oldPath, memoKindOf(newL, newPath)))) return result;
  copier.setMemos(readMemo, writeMemo);

  int64_t oldSize = oldFile.size();
  // A negative size counts as an empty file; the count comes from recordsInFile on that size.
  uint32_t count = oldL.recordsInFile(oldSize < 0 ? 0 : static_cast<uint64_t>(oldSize));
  std::vector<uint8_t> in, out;
  // The template of a new record: blanks, with zero bytes for integer and binary memo fields so an
  // unmapped one reads as 0 or no memo.
  std::vector<uint8_t> blank(newL.recordLen, ' ');
  for (const LayoutField& f : newL.fields)
    if (f.type == 'I' || (isMemo(f.type) && f.width == 4)) std::memset(&blank[f.offset], 0, f.width);
  for (uint32_t first = 1; first <= count; first += kRecordsPerRead) {
    // With 10000 records the batches start at 1, 4097 and 8193, the last holding 10000 - 8193 + 1
    // = 1808.
    uint32_t n = std::min(kRecordsPerRead, count - first + 1);
    in.resize(static_cast<size_t>(n) * oldL.recordLen);
    if (!oldFile.readAt(oldL.headerLen + uint64_t{first - 1} * oldL.recordLen, in.data(), in.size())) {
      copier.fail(oldPath + ": cannot read the records (" + std::strerror(oldFile.lastError()) + ")");
      return result;
    }
    out.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* src = &in[static_cast<size_t>(i) * oldL.recordLen];
      size_t at = out.size();
      out.insert(out.end(), blank.begin(), blank.end());
      // The first byte, the DBF deletion flag, is carried over so deleted records stay deleted.
      out[at] = src[0];
      for (size_t j = 0; j < rows.size(); ++j) {
        const LayoutField* of = oldField(rows[j]);
        const LayoutField& nf = newL.fields[j];
        // The record number first + i goes to reports and to memo and heap writes; a failed
        // conversion returns before the batch is written.
        if (of && !copier.convert(first + i, *of, src + of->offset, nf, &out[at + nf.offset])) return result;
      }
    }
    if (!newFile->writeAt(newL.headerLen + uint64_t{first - 1} * newL.recordLen, out.data(), out.size())) {
      copier.fail(newPath + ": cannot write the records (" + std::strerror(newFile->lastError()) + ")");
      return result;
    }
  }
  // Ends the file with the 0x1A end marker, truncates it right after, stores the record count
  // little-endian at header offset 4 and syncs.
  uint8_t end = 0x1A, countBytes[4];
  codec::putLe32(countBytes, count);
  if (!newFile->writeAt(newL.headerLen + uint64_t{count} * newL.recordLen, &end, 1) ||
      !newFile->truncate(newL.headerLen + uint64_t{count} * newL.recordLen + 1) ||
      !newFile->writeAt(4, countBytes, sizeof countBytes) || !newFile->sync()) {
    copier.fail(newPath + ": cannot write the table (" + std::strerror(newFile->lastError()) + ")");
    return result;
  }
  result.done = true;
  return result;
}

namespace {

std::vector<StructRow> rowsFrom(const xb::Item& a) {
  std::vector<StructRow> rows;
  for (const xb::Item& r : a.elements()) {
    auto e = r.elements();
    auto at = [&](size_t i) -> const xb::Item& { return i < e.size() ? e[i] : xb::Args::nilItem(); };
    StructRow row;
    row.name = at(0).asString();
    // The first character is the type, upper-cased; an empty one gives ' '.
    row.type = at(1).asString().empty() ? ' ' : at(1).asString()[0];
    if (row.type >= 'a' && row.type <= 'z') row.type = static_cast<char>(row.type - 32);
    row.len = static_cast<int>(at(2).asInt());
    row.dec = static_cast<int>(at(3).asInt());
    row.old = static_cast<int>(at(4).asInt());
    row.alias = at(5).asString();
    rows.push_back(std::move(row));
  }
  return rows;
}

xb::Item fnFastModifyStructure(xb::Args& a) {
  std::string oldPath = xb::rdd::findExisting(xb::rdd::normalisePath(a.strAt(0)));
  std::string newPath = xb::rdd::findExisting(xb::rdd::normalisePath(a.strAt(1)));
  std::vector<StructRow> rows = rowsFrom(a[2]);
  // Rows are checked before any file is opened, so a bad type or repeated name leaves both tables
  // untouched.
  if (const StructRow* bad = first_unknown_type(rows)) {
    shell::log_text("ERROR: Unknown field type " + std::string(1, bad->type) + " of field " + bad->name + "!");
    return xb::lgc(false);
  }
  if (const std::string twice = repeated_field_name(rows); !twice.empty()) {
    shell::log_text("ERROR: Two fields are named " + twice + ": the structure of " + oldPath +
                    " was not changed");
    return xb::lgc(false);
  }
  auto file = open_table_exclusively(oldPath);
  if (!file) return xb::lgc(false);
  // The records are written straight into the new table: not while another
  // open has it, which would go on with records and a header that are no
  // longer there. The old table, when it is the same file, is held already.
  xb::rdd::TableHold alone;
  std::error_code sameError;
  // The error_code form of equivalent does not throw; when it cannot compare, as for a missing
  // file, it answers false and the new table is held.
  if (!std::filesystem::equivalent(oldPath, newPath, sameError) && !hold_for_replacement(newPath, alone))
    return xb::lgc(false);
  StructureCopyResult r = copy_into_structure(*file, oldPath, newPath, rows);
  // Every report is logged as a warning, then the error if the copy did not finish; the answer is
  // .T. only when it did.
  for (const std::string& report : r.reports) shell::log_text("WARNING: " + oldPath + ": " + report);
  if (!r.done) shell::log_text("ERROR: " + r.error);
  return xb::lgc(r.done);
}

}  // namespace

void register_structure_copy_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"FASTMODIFYSTRUCTURE", fnFastModifyStructure, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
