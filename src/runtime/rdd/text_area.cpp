/*
 * Reads and writes text tables of one line per record, with separate state for each direction.
 * open() loads the whole file into lines_, each move splits the line it lands on into current_,
 * and getValue() converts one of those texts to its field's type. For writing, create() opens
 * out_, append() starts a pending record in values_, and putValue() fills it. goCold() formats
 * that record and writes it at outPos_; any move, the next append(), flush() or close() calls it.
 * close() ends the output with 0x1A and commits it.
 */
#include "runtime/rdd/text_area.h"

#include <cerrno>
#include <cstring>

#include "runtime/rdd/driver.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rdd {

// Only fields that get a column are kept ('M' and 0x1C fields are dropped). Columns are laid from
// offset 0, with size falling back to len, so C 10 then N 5 sit at offsets 0 and 10; split() cuts
// SDF lines by these offsets.
void TextArea::setStructure(const std::vector<FieldDesc>& fields) {
  fields_.clear();
  uint32_t off = 0;
  for (FieldDesc f : fields) {
    if (f.type == 'M' || f.type == 0x1C) continue;
    if (f.size == 0) f.size = f.len;
    f.offset = off;
    off += f.size;
    fields_.push_back(f);
  }
}

// BLANK in any letter case means no quote and a blank separator. Any other nonempty text makes its
// first character the quote and restores the comma. Empty text leaves both as they were.
void TextArea::setDelimiter(const std::string& d) {
  std::string up = d;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (up == "BLANK") {
    quote_.clear();
    separator_ = ' ';
  } else if (!d.empty()) {
    quote_ = d.substr(0, 1);
    separator_ = ',';
  }
}

bool TextArea::createFields(const std::vector<FieldSpec>& structure) {
  std::vector<FieldDesc> f;
  for (const FieldSpec& s : structure) {
    FieldDesc d;
    d.name = s.name;
    d.type = s.type.empty() ? 'C' : s.type[0];
    d.len = static_cast<uint16_t>(s.len);
    d.dec = static_cast<uint16_t>(s.dec);
    d.size = d.len;
    f.push_back(d);
  }
  setStructure(f);
  return true;
}

// ------------------------------------------------------------ reading --

bool TextArea::open(const OpenInfo& oi) {
  path_ = findExisting(withDefaultExtension(normalisePath(oi.path), driver().tableExt));
  int os = 0;
  auto f = DbFile::open(path_, DbFile::Mode::ReadOnly, &os);
  if (!f) {
    raise(EG_OPEN, EDBF_OPEN_DBF, std::strerror(os), path_, os);
    return false;
  }
  int64_t size = f->size();
  std::string text(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  if (size < 0 || !f->readAt(0, text.data(), text.size())) {
    raise(EG_READ, EDBF_READ, std::strerror(f->lastError()), path_, f->lastError());
    return false;
  }
  size_t eofMark = text.find('\x1A');
  if (eofMark != std::string::npos) text.resize(eofMark);
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    if (e == std::string::npos) e = text.size();
    lines_.push_back(text.substr(i, e - i));
    // CR LF counts as one break, and a lone CR or LF as one each; a last line without a break is
    // kept. a CR LF b LF LF c gives a, b, an empty line and c, while a trailing CR LF adds no
    // empty line.
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    i = e + 1;
  }
  return goTop();
}

std::vector<std::string> TextArea::split(const std::string& line) const {
  std::vector<std::string> out;
  // A value that starts past the end of a short line is empty, and one cut off by the line's end
  // is shorter than its field.
  if (kind_ == Kind::Fixed) {
    for (const FieldDesc& f : fields_)
      out.push_back(f.offset < line.size() ? line.substr(f.offset, f.size) : std::string());
    return out;
  }
  size_t i = 0;
  char q = quote_.empty() ? 0 : quote_[0];
  // The <= allows one more pass after a closing separator: an empty line gives one empty value,
  // and "ab",12, gives ab, 12 and an empty value.
  while (i <= line.size()) {
    std::string v;
    // A quoted value runs to the next quote, with no escape for the quote itself; any text between
    // it and the next separator is skipped.
    if (q && i < line.size() && line[i] == q) {
      size_t e = line.find(q, i + 1);
      if (e == std::string::npos) e = line.size();
      v = line.substr(i + 1, e - i - 1);
      i = e + 1;
      size_t sep = line.find(separator_, i);
      i = sep == std::string::npos ? line.size() + 1 : sep + 1;
    } else {
      size_t sep = line.find(separator_, i);
      if (sep == std::string::npos) sep = line.size();
      v = line.substr(i, sep - i);
      i = sep + 1;
    }
    out.push_back(v);
    if (separator_ == ' ')
      while (i < line.size() && line[i] == ' ') ++i;
  }
  return out;
}

Item TextArea::convert(const FieldDesc& f, const std::string& t) const {
  switch (f.type) {
    case 'N':
    case 'F':
    case 'I': return codec::parseNumber(t, f.len, f.dec);
    case 'D': {
      std::string s = t;
      while (!s.empty() && s.front() == ' ') s.erase(s.begin());
      return Item::date(codec::dateFromText(s));
    }
    // True only when the first nonblank character is T, t, Y or y; empty text is false.
    case 'L': {
      char c = 0;
      for (char ch : t)
        if (ch != ' ') {
          c = ch;
          break;
        }
      return Item::logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default: {
      std::string s = t;
      if (s.size() > f.len) s.resize(f.len);
      s.resize(f.len, ' ');
      return Item::string(s);
    }
  }
}

// A pending written record goes out first. A number outside 1..count, 0 included, lands on the
// phantom record count+1 with EOF; BOF is set there only when there are no lines.
bool TextArea::goTo(uint32_t rec) {
  if (!goCold()) return false;
  if (rec >= 1 && rec <= lines_.size()) {
    recNo_ = rec;
    current_ = split(lines_[rec - 1]);
    bof_ = eof_ = false;
  } else {
    recNo_ = static_cast<uint32_t>(lines_.size()) + 1;
    current_.clear();
    eof_ = true;
    bof_ = lines_.empty();
  }
  return true;
}

bool TextArea::goTop() {
  if (!goTo(1)) return false;
  if (eof_) bof_ = true;
  return true;
}

bool TextArea::goBottom() { return goTo(static_cast<uint32_t>(lines_.size())); }

bool TextArea::skipRaw(long n) {
  // Stepping before record 1 stands on record 1 with BOF; stepping past the end reaches the
  // phantom record through goTo().
  long target = static_cast<long>(recNo_) + n;
  if (target < 1) {
    if (!goTo(1)) return false;
    bof_ = true;
    return true;
  }
  return goTo(static_cast<uint32_t>(target));
}

Item TextArea::getValue(int pos) {
  if (pos < 1 || pos > static_cast<int>(fields_.size())) return Item();
  const FieldDesc& f = fields_[static_cast<size_t>(pos - 1)];
  // A line with fewer values than fields gives empty text for the rest, which convert() still
  // turns into a value of the field's type.
  std::string t = static_cast<size_t>(pos - 1) < current_.size() ? current_[static_cast<size_t>(pos - 1)] : "";
  return convert(f, t);
}

bool TextArea::getRec(std::string& raw) {
  raw = recNo_ >= 1 && recNo_ <= lines_.size() ? lines_[recNo_ - 1] : std::string();
  return true;
}

// ------------------------------------------------------------ writing --

bool TextArea::create(const CreateInfo& ci) {
  path_ = withDefaultExtension(normalisePath(ci.path), driver().tableExt);
  if (!ci.fields.empty()) createFields(ci.fields);
  int os = 0;
  out_ = DbFile::createTemp(path_, &os);
  if (!out_) {
    raise(EG_CREATE, EDBF_CREATE_DBF, std::strerror(os), path_, os);
    return false;
  }
  eof_ = bof_ = true;
  return true;
}

bool TextArea::append(bool) {
  if (!out_) {
    raise(EG_READONLY, EDBF_READONLY, "the text file is open for reading");
    return false;
  }
  // The record being built is written before values_ is reset; recNo_ counts appended records.
  if (!goCold()) return false;
  values_.assign(fields_.size(), Item());
  pending_ = true;
  eof_ = bof_ = false;
  ++recNo_;
  return true;
}

bool TextArea::putValue(int pos, const Item& v) {
  // Positions out of range, and calls with no record pending, are ignored but still answer true.
  if (pos < 1 || pos > static_cast<int>(fields_.size()) || !pending_) return true;
  values_[static_cast<size_t>(pos - 1)] = v;
  return true;
}

// Because raw records are refused, a copy into a text file must go through putValue(); transRec()
// uses putRec() only when DBTF_PUTREC is set.
bool TextArea::putRec(std::string_view) {
  raise(EG_UNSUPPORTED, 1000, "text files take values field by field");
  return false;
}

std::string TextArea::formatLine() const {
  std::string line;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FieldDesc& f = fields_[i];
    const Item& v = values_[i];
    std::string cell;
    switch (f.type) {
      case 'N':
      case 'F':
      case 'I': {
        std::string buf(f.len, ' ');
        // A number that formatNumber cannot fit fills the cell with '*'; a value that is not a
        // number leaves blanks.
        if (!v.isNumeric() || !codec::formatNumber(v, f.len, f.dec, buf.data())) {
          if (v.isNumeric()) buf.assign(f.len, '*');
        }
        cell = buf;
        if (kind_ == Kind::Delimited) cell.erase(0, cell.find_first_not_of(' ') == std::string::npos ? cell.size() : cell.find_first_not_of(' '));
        break;
      }
      case 'D': {
        char t[8];
        codec::dateToText(v.isDate() ? v.asDate() : 0, t);
        cell.assign(t, 8);
        if (kind_ == Kind::Delimited && cell == "        ") cell.clear();
        break;
      }
      case 'L': cell = v.asLogical() ? "T" : "F"; break;
      default: {
        cell = v.isString() ? v.asString() : std::string();
        // SDF text is cut or padded to len. Delimited text loses trailing blanks and is enclosed
        // in quote_, which is empty with BLANK. So C 3 holding ab plus a blank, followed by L
        // true, gives "ab",T delimited and ab, a blank, T in SDF.
        if (kind_ == Kind::Fixed) {
          cell.resize(f.len, ' ');
        } else {
          while (!cell.empty() && cell.back() == ' ') cell.pop_back();
          cell = quote_ + cell + quote_;
        }
      }
    }
    if (kind_ == Kind::Delimited && i > 0) line += separator_;
    line += cell;
  }
  line += "\r\n";
  return line;
}

bool TextArea::goCold() {
  if (!pending_) return true;
  pending_ = false;
  std::string line = formatLine();
  if (!out_->writeAt(outPos_, line.data(), line.size())) {
    raise(EG_WRITE, EDBF_WRITE, std::strerror(out_->lastError()), path_, out_->lastError());
    return false;
  }
  outPos_ += line.size();
  return true;
}

bool TextArea::flush() { return goCold(); }

bool TextArea::close() {
  bool ok = true;
  if (out_) {
    ok = goCold();
    char eofMark = 0x1A;
    // The end mark and the commit happen only when the last record was written; out_ is released
    // either way.
    if (ok && (!out_->writeAt(outPos_, &eofMark, 1) || !out_->commit())) {
      raise(EG_WRITE, EDBF_WRITE, std::strerror(out_->lastError()), path_, out_->lastError());
      ok = false;
    }
    out_.reset();
  }
  lines_.clear();
  WorkArea::close();
  return ok;
}

Item TextArea::info(int code, const Item& value) {
  switch (code) {
    case DBI_FULLPATH: return Item::string(path_);
    case DBI_TABLEEXT: return Item::string(driver().tableExt);
    case DBI_GETDELIMITER: return Item::string(quote_);
    default: return WorkArea::info(code, value);
  }
}

}  // namespace xb::rdd
