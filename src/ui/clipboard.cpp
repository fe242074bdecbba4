#include "ui/clipboard.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

namespace ui {

namespace {
std::function<std::string(std::string_view)> g_rtfToHtml;
std::function<std::string(std::string_view)> g_htmlToMarkup;

struct ClipData {
  std::string rtf;
  std::string html;  // empty when there is no converter
};

enum Target : guint { kTargetRtf = 1, kTargetHtml = 2 };

std::optional<std::string> contentsOf(GtkClipboard* cb, std::initializer_list<const char*> names) {
  for (const char* n : names) {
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
}  // namespace

void setRtfToHtml(std::function<std::string(std::string_view)> f) { g_rtfToHtml = std::move(f); }
void setHtmlToMarkup(std::function<std::string(std::string_view)> f) { g_htmlToMarkup = std::move(f); }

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
  if (auto html = contentsOf(cb, {kHtmlFormat, "text/html"})) {
    size_t lt = html->find('<');
    if (lt == std::string::npos) return html;
    std::string_view from = std::string_view(*html).substr(lt);
    return g_htmlToMarkup ? g_htmlToMarkup(from) : std::string(from);
  }
  gchar* plain = gtk_clipboard_wait_for_text(cb);
  if (!plain) return std::nullopt;
  std::string text = plain;
  g_free(plain);
  return fixNilFontCharset(std::move(text));
}

void clipboardPutHtml(std::string_view rtf) {
  auto* data = new ClipData{std::string(rtf), g_rtfToHtml ? g_rtfToHtml(rtf) : std::string()};
  std::vector<GtkTargetEntry> targets = {{const_cast<gchar*>(kRtfFormat), 0, kTargetRtf},
                                         {const_cast<gchar*>("text/rtf"), 0, kTargetRtf}};
  if (!data->html.empty()) {
    targets.push_back({const_cast<gchar*>(kHtmlFormat), 0, kTargetHtml});
    targets.push_back({const_cast<gchar*>("text/html"), 0, kTargetHtml});
  }
  auto get = [](GtkClipboard*, GtkSelectionData* sel, guint info, gpointer p) {
    auto* d = static_cast<ClipData*>(p);
    GdkAtom target = gtk_selection_data_get_target(sel);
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
  if (!gtk_clipboard_set_with_data(cb, targets.data(), guint(targets.size()), get, clear, data)) delete data;
}

}  // namespace ui
