/*
 * Decides what kind a text file is read as, turns file content into the RTF held in an rtf_out
 * context, builds the bytes a save writes, and replaces files on disk. The kind is chosen by name
 * with text_kind_for_name and by content with text_kind_for_load. text_document_load then either
 * keeps RTF and lifts its footnotes into ctx.notes, or converts text through
 * text_document_from_markup. Saving goes the other way: text_save_bytes picks RTF, HTML or text by
 * the name and puts ctx.notes back. text_file_replace writes the result to a temporary file and
 * renames it over the target.
 */
#include "text/text_document.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <glib.h>

#include "runtime/core/file_ops.h"
#include "text/ascii_span.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/text_writer.h"

namespace lexmere::text {

namespace {

// Only the characters of s are lower-cased, so tail must be given in lower case; "A.RTF" ends with
// ".rtf" but not with ".RTF".
bool endsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (a != tail[i]) return false;
  }
  return true;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The folder part of a path: "a.txt" gives ".", "/a.txt" gives "/" and "d/a.txt" gives "d".
std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

bool isUtf8(std::string_view s) { return g_utf8_validate(s.data(), gssize(s.size()), nullptr); }

bool isAscii(std::string_view s) { return ascii_span(s, 0, 0x7F) == s.size(); }

long plainWrite(int fd, const void* data, unsigned long size) { return long(xb::io::ops().write(fd, data, size)); }

// A new file with a unique name in `folder` holding `bytes`, flushed to
// disk; "" with *error set when any step fails (nothing is left behind).
std::string writeTemporary(const std::string& folder, std::string_view bytes, mode_t mode, std::string* error) {
  // mkostemp needs a writable, NUL-terminated template whose trailing XXXXXX it replaces, hence
  // the vector copy; the file is made in the target's folder so the later rename stays on one file
  // system.
  std::string tmpl = folder + "/.lxsaveXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return {};
  }
  // The mode is set explicitly because mkostemp creates the file with mode 0600.
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    long n = text_file_write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried, and a write of zero bytes counts as a full disk, so the
    // loop always either progresses or stops.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += size_t(n);
  }
  // errno is saved before close because close may overwrite it; a close failure is reported only
  // when every earlier step worked.
  ok = ok && xb::io::ops().sync(fd, false) == 0;
  int saved = errno;
  if (xb::io::ops().close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    *error = std::strerror(saved);
    ::unlink(name.data());
    return {};
  }
  return name.data();
}

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

// The old file under a fresh name in its folder: a hard link, or a copy
// where links cannot be made. "" when neither works.
std::string keepOld(const std::string& path, const struct stat& st) {
  std::string folder = folderOf(path);
  std::string tmpl = folder + "/.lxbakXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  ::unlink(name.data());
  // The mkostemp call only reserves a unique name; removing it at once lets link create that name
  // as a second link to the old file, keeping its contents without copying.
  if (::link(path.c_str(), name.data()) == 0) return name.data();
  std::string old, error;
  // When linking fails, the old bytes are copied into a temporary file that keeps the old
  // permissions.
  if (!readWhole(path, old)) return {};
  return writeTemporary(folder, old, st.st_mode & 07777, &error);
}

}  // namespace

// A replaceable function pointer through which writeTemporary writes; it starts as plainWrite.
long (*text_file_write)(int fd, const void* data, unsigned long size) = plainWrite;

bool has_rtf_signature(std::string_view content) {
  return content.substr(0, 5) == "{\\rtf" || content.substr(0, 6) == "{\\urtf";
}

bool has_byte_order_mark(std::string_view content) { return content.substr(0, 3) == kByteOrderMark; }

int text_kind_for_name(std::string_view path, int requested) {
  if (endsWithNoCase(path, ".rtf")) return kKindRtf;
  if (endsWithNoCase(path, ".doc") || endsWithNoCase(path, ".docx")) return kKindWord;
  if (endsWithNoCase(path, ".odt")) return kKindOpenDocument;
  return requested;
}

// Example: kind 0 with the name "a.txt" and UTF-8 content beyond ASCII without a mark gives 5;
// kind 5 whose content is not valid UTF-8 gives 3 and sets *notUtf8.
int text_kind_for_load(std::string_view path, std::string_view content, int kind, bool* notUtf8) {
  if (notUtf8) *notUtf8 = false;
  const bool rtfAsked = kind == kKindRtf || (kind == kKindDecide && endsWithNoCase(path, ".rtf"));
  if (rtfAsked && has_rtf_signature(content)) return kKindRtf;
  if (has_byte_order_mark(content)) return kKindUtf8Bom;
  // Kind 1 reaches this point only without the signature, so it falls back to the content test as
  // kind 0 does; pure ASCII is raw text even though it is also valid UTF-8.
  if (kind == kKindRtf || kind == kKindDecide) return !isAscii(content) && isUtf8(content) ? kKindUtf8 : kKindRaw;
  if ((kind == kKindUtf8 || kind == kKindUtf8Bom) && !isUtf8(content)) {
    if (notUtf8) *notUtf8 = true;
    return kKindRaw;
  }
  return kind;
}

std::string text_refusal(std::string_view content) {
  // The UTF-16 marks are tested before the NUL search, so such a file gets the more specific
  // message.
  if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF"))
    return "it is a UTF-16 text (it starts with the byte-order mark " +
           std::string(content[0] == '\xFF' ? "FF FE" : "FE FF") +
           "), which the editor does not read; save it as UTF-8 text first";
  if (const size_t nul = content.find('\0'); nul != std::string_view::npos)
    return "it holds a NUL byte (at byte " + std::to_string(nul) +
           "), which a text cannot hold: it is not a text, or a UTF-16 text without its byte-order mark";
  if (has_byte_order_mark(content) && !isUtf8(content.substr(kByteOrderMark.size())))
    return "it starts with the UTF-8 byte-order mark but is not valid UTF-8 text";
  return {};
}

unsigned text_load_flags(int kind) {
  switch (kind) {
    case kKindMarkup: return 0;
    case kKindUtf8: return kRtfEveryLineEndIsParagraph | kRtfUtf8Input;
    default: return kRtfEveryLineEndIsParagraph;
  }
}

// Example: kind 6 in text mode gives kReadUtf8Out | kReadByteOrderMark | kReadTextMode, while kind
// 3 gives only the text-mode bit, or 0.
unsigned text_save_flags(int kind, bool text_mode) {
  unsigned flags = 0;
  switch (kind) {
    case kKindMarkup: flags = kReadWrap; break;
    case kKindUtf8: flags = kReadUtf8Out; break;
    case kKindUtf8Bom: flags = kReadUtf8Out | kReadByteOrderMark; break;
    default: break;
  }
  return flags | (text_mode ? unsigned(kReadTextMode) : 0u);
}

void text_document_load(std::string_view content, int kind, rtf_out& ctx) {
  // RTF is kept as read; ctx.notes is emptied first so rtf_footnotes_to_notes fills it with this
  // document's footnotes only.
  if (kind == kKindRtf) {
    ctx.notes.clear();
    ctx.buffer.assign(content);
    rtf_footnotes_to_notes(ctx);
    return;
  }
  unsigned flags = text_load_flags(kind);
  // The mark is not text; the file's UTF-8 is read as such.
  if (has_byte_order_mark(content)) {
    content.remove_prefix(kByteOrderMark.size());
    flags |= kRtfUtf8Input;
  }
  text_document_from_markup(content, flags, ctx);
}

void text_document_from_markup(std::string_view content, unsigned flags, rtf_out& ctx) {
  ctx.notes.clear();
  ctx.font_map = rtf_registry_font_map();
  ctx.has_font_map = true;
  ctx.buffer.clear();
  // The header depends on ctx.text_mode and ctx.utf8_flavour, which must be set before the call;
  // the registry font map is passed so the header carries its fonts.
  rtf_write_header(ctx.buffer, ctx.text_mode, &ctx.font_map, ctx.utf8_flavour);
  ctx.buffer += "\\qj{}";
  lxm_to_rtf(content, ctx, flags | (ctx.text_mode ? unsigned(kRtfRaw) : 0u) | (ctx.utf8_flavour ? unsigned(kRtfUtf8Flavour) : 0u));
  ctx.buffer += "}";
}

void text_document_empty(rtf_out& ctx) {
  ctx.notes.clear();
  ctx.buffer.clear();
  rtf_write_header(ctx.buffer, ctx.text_mode, nullptr, ctx.utf8_flavour);
  // Only a header and the closing brace are written; no font map is passed, and has_font_map keeps
  // its previous value.
  ctx.buffer += " }";
}

save_format save_format_for(std::string_view path) {
  if (endsWithNoCase(path, ".html")) return save_format::Html;
  if (endsWithNoCase(path, ".rtf")) return save_format::Rtf;
  return save_format::Text;
}

int text_save_as_kind(std::string_view path, int filter_kind) {
  switch (save_format_for(path)) {
    case save_format::Rtf: return kKindRtf;
    case save_format::Html: return kKindHtml;
    case save_format::Text: break;
  }
  const bool textKind = filter_kind != kKindRtf && filter_kind != kKindHtml;
  // A ".txt" name with the RTF or HTML filter saves marked-up text; with a text filter it keeps
  // that filter's kind, so kind 5 stays UTF-8.
  if (endsWithNoCase(path, ".txt") && !textKind) return kKindMarkup;
  return filter_kind;
}

std::string_view text_kind_extension(int kind) {
  switch (kind) {
    case kKindRtf: return ".rtf";
    case kKindMarkup: return ".txt";
    case kKindHtml: return ".html";
    default: return "";
  }
}

std::string path_for_save_as(std::string path, int kind) {
  const size_t slash = path.rfind('/');
  // A dot anywhere in the last path component counts as an extension: "dir.v2/notes" with kind 2
  // gets ".txt", while ".profile" is returned unchanged.
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos) return path;
  return path.append(text_kind_extension(kind));
}

namespace {

// The RTF document of one note of the list.
std::string note_document(const rtf_out& ctx, size_t index) {
  std::string note;
  // Carriage returns, and a line feed directly before a backslash, are
  // layout of the stored RTF, not text.
  const std::string& stored = ctx.notes[index];
  for (size_t i = 0; i < stored.size(); ++i) {
    char c = stored[i];
    if (c == '\r') continue;
    if (c == '\n' && i + 1 < stored.size() && stored[i + 1] == '\\') continue;
    note += c;
  }
  // Each note is wrapped as a document of its own with the context's header and font map, so it
  // can be converted on its own.
  return rtf_header_new(ctx.text_mode, ctx.has_font_map ? &ctx.font_map : nullptr, true) + note + "}";
}

// The marked-up text of the document RTF `rtf` whose footnote numbers stand
// for ctx.notes, the notes appended as "\N<n>\n <note>".
std::string markup_with_notes(std::string_view rtf, const rtf_out& ctx, unsigned flags, std::string_view line_end) {
  std::string out = rtf_to_lxm(rtf, flags, line_end);
  for (size_t i = 0; i < ctx.notes.size(); ++i) {
    // Notes are numbered from 1 in list order, matching the footnote numbers left in the text.
    out.append(line_end).append("\\N" + std::to_string(i + 1) + "\\n ");
    out += text_note_markup(ctx, i, flags);
    out.append(line_end);
  }
  return out;
}

// The HTML page of the document RTF `rtf`: its footnote numbers stay
// superscripts, and the notes they stand for follow the text, each headed
// by its number, as a printed page has them.
std::string html_with_notes(std::string_view rtf, const rtf_out& ctx, bool text_mode) {
  const unsigned mode = text_mode ? unsigned(kReadTextMode) : 0u;
  // A failed conversion gives an empty page or an empty note instead of an error.
  std::string page = rtf_read("html", rtf, kReadHtmlDocument | mode, "\n").value_or("");
  if (ctx.notes.empty()) return page;
  std::string notes = "\n<HR>";
  for (size_t i = 0; i < ctx.notes.size(); ++i) {
    notes += "\n<P><SUP>" + std::to_string(i + 1) + "</SUP> ";
    notes += rtf_read("html", note_document(ctx, i), mode, "\n").value_or("");
  }
  constexpr std::string_view kBodyEnd = "\n</BODY>";
  const size_t end = page.rfind(kBodyEnd);
  // The notes go before the last "\n</BODY>", or at the very end when the page has none.
  page.insert(end == std::string::npos ? page.size() : end, notes);
  return page;
}

}  // namespace

std::string text_note_markup(const rtf_out& ctx, size_t index, unsigned flags) {
  // The byte-order-mark flag is dropped so an appended note never carries a mark of its own;
  // trailing line ends are stripped because markup_with_notes adds line_end itself.
  std::string text = rtf_to_lxm(note_document(ctx, index), flags & ~unsigned(kReadByteOrderMark), "\r\n");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string rtf_document_to_lxm(std::string_view rtf, unsigned flags, std::string_view line_end,
                                size_t numbered_after) {
  // Without any footnote the plain conversion is used and no note list is built.
  if (rtf.find("\\footnote") == std::string_view::npos) return rtf_to_lxm(rtf, flags, line_end);
  rtf_out ctx;
  ctx.buffer.assign(rtf);
  rtf_take_footnotes(ctx, numbered_after);
  return markup_with_notes(ctx.buffer, ctx, flags, line_end);
}

std::string_view text_line_end(std::string_view content) {
  const size_t lf = content.find('\n');
  // Only the first LF decides: "a\nb" gives "\n", while "a\r\nb" and "abc" give "\r\n".
  return lf != std::string_view::npos && (lf == 0 || content[lf - 1] != '\r') ? "\n" : "\r\n";
}

std::string text_save_bytes(std::string_view path, std::string_view control_rtf, const rtf_out& ctx, int kind,
                            bool text_mode, std::string_view line_end) {
  switch (save_format_for(path)) {
    case save_format::Rtf: {
      // A copy, so the caller's ctx keeps its buffer while the control's RTF takes the notes back
      // as footnotes.
      rtf_out doc = ctx;
      doc.buffer.assign(control_rtf);
      // The notes are written in the flavour of the document they go into.
      doc.utf8_flavour = control_rtf.substr(0, 6) == "{\\urtf";
      return rtf_notes_to_footnotes(doc);
    }
    case save_format::Html: return html_with_notes(control_rtf, ctx, text_mode);
    case save_format::Text: break;
  }
  return markup_with_notes(control_rtf, ctx, text_save_flags(kind, text_mode), line_end);
}

bool text_file_replace(const std::string& path, std::string_view bytes, const std::string& backup,
                       std::string* error, bool* backupFailed) {
  if (backupFailed) *backupFailed = false;
  struct stat st;
  // Permissions come from the existing file, or for a new one from 0666 minus the umask; the umask
  // can only be read by setting it, so it is set to 0 and restored at once.
  bool exists = ::stat(path.c_str(), &st) == 0;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string fresh = writeTemporary(folderOf(path), bytes, mode, error);
  if (fresh.empty()) return false;
  std::string kept;
  // The old file must be kept under a temporary name before the rename, because afterwards path
  // holds the new contents.
  if (exists && !backup.empty()) kept = keepOld(path, st);
  // When the rename fails, both temporary files are removed and the file at path is left as it
  // was.
  if (xb::io::ops().rename(fresh.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    ::unlink(fresh.c_str());
    if (!kept.empty()) ::unlink(kept.c_str());
    return false;
  }
  if (exists && !backup.empty()) {
    // The save has already succeeded here; a kept copy that cannot be renamed to backup is deleted
    // and reported only through *backupFailed.
    bool made = !kept.empty() && xb::io::ops().rename(kept.c_str(), backup.c_str()) == 0;
    if (!made && !kept.empty()) ::unlink(kept.c_str());
    if (backupFailed) *backupFailed = !made;
  }
  return true;
}

}  // namespace lexmere::text
