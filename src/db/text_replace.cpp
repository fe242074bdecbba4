/*
 * REFORM either rewrites a text file or replaces texts in the C, V and M fields of a table's
 * records. Pair text is parsed into (from, to) pairs, each part passing through partValue so that
 * chr(n) terms become characters, while an array of pairs is taken element by element.
 * apply_replacement_pairs runs the pairs in order, each on the result of the ones before. A file
 * is read in CR LF–ended pieces through nextPiece and written to a temporary file beside it, which
 * replaces it after a .bak is kept.
 */
#include "db/text_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "db/assist_support.h"
#include "db/file_replace.h"
#include "db/progress_blocks.h"
#include "db/table_use.h"
#include "db/temp_names.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

using xb::Item;

constexpr size_t kPieceSize = 1048576;
// Extra bytes read at a time while looking for a line end or for the line breaks that follow a
// piece.
constexpr size_t kLineStep = 512;

// The characters of a part made only of chr(n) terms joined with "+";
// false for any other part.
bool chrTerms(std::string_view part, std::string& out) {
  std::string chars;
  size_t pos = 0;
  for (;;) {
    std::string term;
    size_t plus = part.find('+', pos);
    term = assist::trim(part.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos));
    // "chr(9)" is the shortest possible term at six characters, and the name test ignores case.
    if (term.size() < 6 || assist::upper(term.substr(0, 4)) != "CHR(" || term.back() != ')') return false;
    std::string digits = assist::trim(term.substr(4, term.size() - 5));
    // At most three digits, so stoi cannot overflow; values over 255 are refused below.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int n = std::stoi(digits);
    if (n > 255) return false;
    chars += static_cast<char>(n);
    if (plus == std::string_view::npos) break;
    pos = plus + 1;
  }
  out = std::move(chars);
  return true;
}

// A part is a text as it stands, or chr(n) terms joined with "+"; a part
// that opens with chr( and is not all such terms (chr(13)+'gamma') is none
// of them: nothing, so that it is not taken for text the user did not mean.
std::optional<std::string> partValue(const std::string& part) {
  std::string chars;
  // The "CHR" search is only a quick filter: "chronic" fails chrTerms and, not opening with
  // "chr(", stays plain text.
  if (assist::upper(part).find("CHR") != std::string::npos && chrTerms(part, chars)) return chars;
  if (assist::upper(assist::trim(part)).starts_with("CHR(")) return std::nullopt;
  return part;
}

void addPair(ReplacementPairs& pairs, const std::string& from, const std::string& to, std::string* notUnderstood) {
  std::optional<std::string> f = partValue(from), t = partValue(to);
  if (!f || !t) {
    // Only the first unreadable part is kept; when f was understood the fault lies in the
    // replacement.
    if (notUnderstood && notUnderstood->empty()) *notUnderstood = f ? to : from;
    return;
  }
  // An empty search text makes no pair, so the empty pair after a final ";" is dropped; an empty
  // replacement deletes the text.
  if (!f->empty()) pairs.emplace_back(std::move(*f), std::move(*t));
}

std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
  std::string out;
  size_t pos = 0;
  // Searching resumes after the matched text, never inside the replacement: "aa" with a→aa gives
  // "aaaa". from must not be empty, or pos would never advance; both pair builders drop empty
  // search texts.
  for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out.append(to);
  }
  out.append(s, pos, std::string::npos);
  return out;
}

// Reads up to n more bytes onto the end of buf; false at the end of file.
bool readMore(std::FILE* in, std::string& buf, size_t n) {
  size_t old = buf.size();
  buf.resize(old + n);
  size_t got = std::fread(buf.data() + old, 1, n, in);
  buf.resize(old + got);
  return got > 0;
}

// The next piece of the file: about a mebibyte ending at a line end, and
// with `keepBreaks` the line breaks that follow it. `carry` holds what was
// read past the piece.
std::string nextPiece(std::FILE* in, std::string& carry, bool keepBreaks) {
  std::string piece = std::move(carry);
  carry.clear();
  // The piece is filled to 1 MiB starting from the carried bytes; a shorter piece means end of
  // file and is returned whole.
  while (piece.size() < kPieceSize && readMore(in, piece, kPieceSize - piece.size())) {
  }
  if (piece.size() < kPieceSize) return piece;
  // The search starts at the last byte of the first MiB, so a CR there and the LF after it are
  // found as one line end.
  size_t from = kPieceSize - 1;
  for (;;) {
    size_t end = piece.find("\r\n", from);
    if (end != std::string::npos) {
      carry = piece.substr(end + 2);
      piece.resize(end + 2);
      break;
    }
    // No CR LF yet: 512 more bytes are read and the search resumes at the last old byte, so a CR
    // at the old end pairs with a new LF.
    from = piece.size() - 1;
    if (!readMore(in, piece, kLineStep)) return piece;
  }
  // When a search text holds CR LF, consecutive line breaks stay in one piece, so a CR LF CR LF
  // search is not cut between pieces.
  if (keepBreaks) {
    for (;;) {
      // A carry shorter than two bytes at end of file fails the compare, which ends the loop.
      if (carry.size() < 2) readMore(in, carry, kLineStep);
      if (carry.compare(0, 2, "\r\n") != 0) break;
      piece += "\r\n";
      carry.erase(0, 2);
    }
  }
  return piece;
}

bool replaceInFields(const std::string& table, const ReplacementPairs& pairs, const std::string& range, long record,
                     const ProgressBlocks& progress) {
  assist::CommandArea work(table_file_name(table));
  if (!work.ok()) return false;
  xb::rdd::WorkArea& w = work.area();
  std::vector<int> fields;
  for (int f : assist::field_range(range, true)) {
    // Field numbers are 1-based.
    char t = w.fields()[static_cast<size_t>(f - 1)].type;
    if (t == 'C' || t == 'V' || t == 'M') fields.push_back(f);
  }
  long count = static_cast<long>(w.recCount());
  progress.start(count);
  // A positive record limits the pass to that single record: record 7 of 5 gives first 7, last 5
  // and no pass.
  long first = record > 0 ? record : 1, last = record > 0 ? std::min(record, count) : count;
  for (long rec = first; rec <= last; ++rec) {
    if (!progress.step(rec)) break;
    w.goTo(static_cast<uint32_t>(rec));
    for (int f : fields) {
      std::string before = w.getValue(f).asString();
      std::string after = apply_replacement_pairs(before, pairs);
      // Only changed values are written back.
      if (after != before) assist::replace_field(f, xb::str(after));
    }
  }
  // The last progress answer decides when it is logical; otherwise the pass counts as done.
  return progress.lastAnswer().isLogical() ? progress.lastAnswer().asLogical() : true;
}

xb::Item fnReform(xb::Args& a) {
  std::string notUnderstood;
  ReplacementPairs pairs = a[1].isArray() ? replacement_pairs_of(a[1]) : parse_replacement_pairs(a[1].str(), &notUnderstood);
  if (!notUnderstood.empty()) {
    assist::error_box("REFORM: the part \"" + notUnderstood +
                      "\" was not understood (a text, or chr(n) terms joined with +)");
    return xb::lgc(false);
  }
  std::string file(a.strAt(0));
  // With argument 2 nil, the first argument names a text file rather than a table.
  if (a.isNil(2)) {
    if (!xb::rdd::fileExists(xb::rdd::findExisting(file))) return xb::lgc(false);
    return xb::lgc(replace_in_text_file(xb::rdd::findExisting(file), pairs));
  }
  assist::BusyTable busy(file);
  ProgressBlocks progress(a[4], a[5]);
  return xb::lgc(replaceInFields(file, pairs, std::string(a.strAt(2)), static_cast<long>(a.intAt(3)), progress));
}

}  // namespace

ReplacementPairs parse_replacement_pairs(std::string_view text, std::string* not_understood) {
  ReplacementPairs pairs;
  std::string from, to;
  bool inFrom = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A "%" as the very last character falls through to the last branch and is kept as an ordinary
    // character.
    if (c == '%' && i + 1 < text.size()) {
      (inFrom ? from : to) += text[++i];
    } else if (c == ';') {
      addPair(pairs, from, to, not_understood);
      from.clear();
      to.clear();
      inFrom = true;
    } else if (c == ' ' && inFrom) {
      inFrom = false;
    } else {
      (inFrom ? from : to) += c;
    }
  }
  addPair(pairs, from, to, not_understood);
  return pairs;
}

ReplacementPairs replacement_pairs_of(const xb::Item& pairs) {
  if (!pairs.isArray()) return parse_replacement_pairs(pairs.str());
  ReplacementPairs out;
  for (const Item& p : pairs.elements()) {
    std::span<Item> two = p.elements();
    // Entries with fewer than two elements, or with an empty or non-text search, are skipped.
    if (two.size() >= 2 && two[0].isString() && !two[0].asString().empty())
      out.emplace_back(two[0].asString(), two[1].asString());
  }
  return out;
}

std::string apply_replacement_pairs(std::string text, const ReplacementPairs& pairs) {
  for (const auto& [from, to] : pairs)
    if (text.find(from) != std::string::npos) text = replaceAll(text, from, to);
  return text;
}

bool replace_in_text_file(const std::string& file, const ReplacementPairs& pairs) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    assist::error_box("File opening error!");
    return false;
  }
  // Created beside the file, so the later rename stays on one file system.
  std::string temp = create_unique_file(xb::rdd::folderOf(file), "t_emp_", ".tmp");
  // mkstemps already closed its descriptor; the file is opened again for writing.
  int out = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    std::fclose(in);
    if (!temp.empty()) std::remove(temp.c_str());
    assist::error_box("File creation error!");
    return false;
  }
  bool keepBreaks = false;
  for (const auto& p : pairs) keepBreaks = keepBreaks || p.first.find("\r\n") != std::string::npos;
  std::string carry;
  bool ok = true;
  for (;;) {
    std::string piece = nextPiece(in, carry, keepBreaks);
    if (piece.empty() && carry.empty()) break;
    piece = apply_replacement_pairs(std::move(piece), pairs);
    // After a failed write nothing more is written, but reading continues to the end.
    ok = ok && xb::io::writeAll(out, piece.data(), piece.size());
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  ok = ok && xb::io::ops().sync(out, false) == 0;
  // Close runs even when ok is already false.
  ok = xb::io::ops().close(out) == 0 && ok;
  std::error_code ec;
  // The original's permissions are copied; failures are ignored through ec.
  std::filesystem::permissions(temp, std::filesystem::status(file, ec).permissions(), ec);
  int osError = 0;
  // Any failure removes the temporary file and leaves the original under its name.
  if (!ok || !keep_backup(file, xb::rdd::replaceExtension(file, ".bak"), &osError) ||
      xb::io::ops().rename(temp.c_str(), file.c_str()) != 0) {
    std::remove(temp.c_str());
    assist::error_box("File creation error!");
    return false;
  }
  return true;
}

void register_text_replace() {
  static const xb::FuncDef defs[] = {{"REFORM", fnReform, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
