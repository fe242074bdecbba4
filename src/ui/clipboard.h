// The rich clipboard formats: "Rich Text Format" and "HTML Format", offered
// and read under the desktop's names text/rtf and text/html as well.
//
// HTML block of "HTML Format" (the published clipboard layout, version
// 0.9), lines ended by CR LF:
//   offset  size  meaning
//   0       13    "Version:0.9"
//   13      22    "StartHTML:" + 10-digit offset of the HTML text
//   35      20    "EndHTML:" + 10-digit offset of its end (total length)
//   55      26    "StartFragment:" + 10-digit offset (same as StartHTML)
//   81      24    "EndFragment:" + 10-digit offset (same as EndHTML)
//   105     ...   the HTML text
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

constexpr const char* kRtfFormat = "Rich Text Format";
constexpr const char* kHtmlFormat = "HTML Format";
constexpr size_t kHtmlClipboardHeaderSize = 105;

// The header plus the HTML text.
std::string htmlClipboardBlock(std::string_view html);
// The first "\fnil " of an RTF text becomes "\fnil\fcharset0 " (fonts of
// family nil are read with character set 0).
std::string fixNilFontCharset(std::string text);

// Converters of the text subsystem: RTF to HTML (lines of 256 characters,
// LF line ends) for putting; for reading, to marked-up text: the HTML of
// "HTML Format" (as the program writes it), the HTML of other programs
// under text/html (a browser's), and plain UTF-8 text. Without them, RTF is
// put alone and HTML and plain text are read as they are.
void setRtfToHtml(std::function<std::string(std::string_view)> f);
void setHtmlToMarkup(std::function<std::string(std::string_view)> f);
void setDesktopHtmlToMarkup(std::function<std::string(std::string_view)> f);
void setPlainToMarkup(std::function<std::string(std::string_view)> f);

// The clipboard as marked-up or RTF text, or nothing when it is empty.
std::optional<std::string> clipboardGetRichText();
// Puts an RTF text as "Rich Text Format" and, converted, as "HTML Format";
// the same text as plain UTF-8 text, when given, goes under UTF8_STRING and
// the toolkit's other text targets for programs that take plain text only.
void clipboardPutHtml(std::string_view rtf, std::string_view plain = {});

}  // namespace ui
