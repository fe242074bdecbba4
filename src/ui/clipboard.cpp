#include "ui/clipboard.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace ui {

namespace {
std::function<std::string(std::string_view)> g_rtfToHtml;
std::function<std::string(std::string_view)> g_htmlToMarkup;
std::function<std::string(std::string_view)> g_desktopHtmlToMarkup;
std::function<std::string(std::string_view)> g_plainToMarkup;

struct ClipData {
  std::string rtf;
  std::string html;   // empty when there is no converter
  std::string plain;  // UTF-8; empty: not offered
};

enum Target : guint { kTargetRtf = 1, kTargetHtml = 2, kTargetPlain = 3 };

// The first of the targets that the clipboard's owner offers. Only offered
// targets are asked for: some owners answer any target with their one
// text, so that a plain text would pass for RTF or HTML.
std::optional<std::string> contentsOf(GtkClipboard* cb, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (!gtk_clipboard_wait_is_target_available(cb, gdk_atom_intern(n, FALSE))) continue;
    GtkSelectionData* d = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern(n, FALSE));
    if (!d) continue;
    int len = gtk_selection_data_get_length(d);
    std::optional<std::string> out;
    if (len >= 0) out = std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(d)), size_t(len));
    gtk_selection_data_free(d);
    if (out) return out;
  }
  return std::nullopt;
}
// The text/html of other programs is UTF-8, or UTF-16 with a byte-order
// mark as some browsers write it; nothing when it cannot be read so.
std::optional<std::string> desktopHtmlUtf8(std::string html) {
  const bool le = html.starts_with("\xFF\xFE"), be = html.starts_with("\xFE\xFF");
  if (!le && !be) return html;
  gsize written = 0;
  gchar* utf8 = g_convert(html.data() + 2, gssize(html.size() - 2), "UTF-8", le ? "UTF-16LE" : "UTF-16BE",
                          nullptr, &written, nullptr);
  if (!utf8) return std::nullopt;
  std::string out(utf8, written);
  g_free(utf8);
  return out;
}

}  // namespace

void setRtfToHtml(std::function<std::string(std::string_view)> f) { g_rtfToHtml = std::move(f); }
void setHtmlToMarkup(std::function<std::string(std::string_view)> f) { g_htmlToMarkup = std::move(f); }
void setDesktopHtmlToMarkup(std::function<std::string(std::string_view)> f) {
  g_desktopHtmlToMarkup = std::move(f);
}
void setPlainToMarkup(std::function<std::string(std::string_view)> f) { g_plainToMarkup = std::move(f); }

std::string htmlClipboardBlock(std::string_view html) {
  size_t total = kHtmlClipboardHeaderSize + html.size();
  char header[kHtmlClipboardHeaderSize + 1];
  std::snprintf(header, sizeof header,
                "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n",
                kHtmlClipboardHeaderSize, total, kHtmlClipboardHeaderSize, total);
  return std::string(header, kHtmlClipboardHeaderSize) + std::string(html);
}

std::string fixNilFontCharset(std::string text) {
  size_t at = text.find("\\fnil ");
  if (at != std::string::npos) text.insert(at + 5, "\\fcharset0");
  return text;
}

std::optional<std::string> clipboardGetRichText() {
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (auto rtf = contentsOf(cb, {kRtfFormat, "text/rtf", "application/rtf"})) return fixNilFontCharset(*rtf);
  if (auto html = contentsOf(cb, {kHtmlFormat})) {
    size_t lt = html->find('<');
    if (lt == std::string::npos) return html;
    std::string_view from = std::string_view(*html).substr(lt);
    return g_htmlToMarkup ? g_htmlToMarkup(from) : std::string(from);
  }
  // A browser's HTML; what cannot be read as HTML is taken as plain text.
  if (auto html = contentsOf(cb, {"text/html"}))
    if (auto utf8 = desktopHtmlUtf8(std::move(*html)))
      return g_desktopHtmlToMarkup ? g_desktopHtmlToMarkup(*utf8) : *utf8;
  // Plain text of other programs: the toolkit hands it over as UTF-8,
  // whichever of the text targets the owner offered.
  gchar* plain = gtk_clipboard_wait_for_text(cb);
  if (!plain) return std::nullopt;
  std::string text = plain;
  g_free(plain);
  return g_plainToMarkup ? g_plainToMarkup(text) : text;
}

void clipboardPutHtml(std::string_view rtf, std::string_view plain) {
  auto* data = new ClipData{std::string(rtf), g_rtfToHtml ? g_rtfToHtml(rtf) : std::string(), std::string(plain)};
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern_static_string(kRtfFormat), 0, kTargetRtf);
  gtk_target_list_add(list, gdk_atom_intern_static_string("text/rtf"), 0, kTargetRtf);
  if (!data->html.empty()) {
    gtk_target_list_add(list, gdk_atom_intern_static_string(kHtmlFormat), 0, kTargetHtml);
    gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kTargetHtml);
  }
  // Programs that take plain text only (terminals, plain fields) ask for
  // UTF8_STRING, STRING, TEXT or text/plain.
  if (!data->plain.empty()) gtk_target_list_add_text_targets(list, kTargetPlain);
  int count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  auto get = [](GtkClipboard*, GtkSelectionData* sel, guint info, gpointer p) {
    auto* d = static_cast<ClipData*>(p);
    GdkAtom target = gtk_selection_data_get_target(sel);
    if (info == kTargetPlain) {
      gtk_selection_data_set_text(sel, d->plain.data(), int(d->plain.size()));
      return;
    }
    std::string out;
    if (info == kTargetRtf) {
      out = d->rtf;
    } else {
      // The named format carries the header; text/html is the bare HTML.
      gchar* name = gdk_atom_name(target);
      out = g_strcmp0(name, kHtmlFormat) == 0 ? htmlClipboardBlock(d->html) : d->html;
      g_free(name);
    }
    gtk_selection_data_set(sel, target, 8, reinterpret_cast<const guchar*>(out.data()), int(out.size()));
  };
  auto clear = [](GtkClipboard*, gpointer p) { delete static_cast<ClipData*>(p); };
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!gtk_clipboard_set_with_data(cb, targets, guint(count), get, clear, data)) delete data;
  gtk_target_table_free(targets, count);
}

}  // namespace ui
