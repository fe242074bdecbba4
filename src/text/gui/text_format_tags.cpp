/*
 * Keeps one GTK tag per distinct char_format in a buffer, made on first use and found again
 * through maps in both directions, and sets each tag's look from its format, the text mode and the
 * zoom. The constructor makes the default format's tag first, so every later tag outranks it.
 * format_at rebuilds a character's format from its strongest known tag. Changing the mode or zoom
 * re-renders every existing tag in place, and table rows are kept as shared lists of cell edges
 * that become tab stops.
 */
#include "text/gui/text_format_tags.h"

#include <cstdio>

#include "text/encoding_registry.h"
#include "text/text_writer.h"

namespace lexmere::textgui {
namespace {

// Twips to pixels at 96 dots per inch.
int pixels_of_twips(int twips) { return twips / 15; }

}  // namespace

format_table::format_table(GtkTextBuffer* buffer, bool text_mode) : buffer_(buffer), text_mode_(text_mode) {
  // The plain format's tag comes first, so that every other format's tag
  // wins over it where both lie on a character.
  tag_for(default_format());
}

char_format format_table::default_format() const {
  char_format f;
  f.size = text::encoding_default_size();
  return f;
}

// Starts from the style bits, then folds in each other field by multiplying by 1000003 and xoring.
// The four flags share one value, one bit each, so protect plus centred gives 1|8 = 9.
size_t char_format_hash::operator()(const char_format& f) const {
  size_t h = f.styles;
  for (long long v : {static_cast<long long>(f.size), static_cast<long long>(f.font), static_cast<long long>(f.colour),
                      static_cast<long long>(f.protect | f.hidden << 1 | f.cell << 2 | f.centred << 3),
                      static_cast<long long>(f.indent), static_cast<long long>(f.row)})
    h = h * 1000003u ^ static_cast<size_t>(v);
  return h;
}

GtkTextTag* format_table::tag_for(const char_format& wanted) {
  char_format f = wanted;
  // Normalising before the lookup makes size 0 and the default size share one tag.
  if (f.size == 0) f.size = text::encoding_default_size();
  if (auto it = by_format_.find(f); it != by_format_.end()) return tags_[static_cast<size_t>(it->second)];
  GtkTextTag* tag = gtk_text_buffer_create_tag(buffer_, nullptr, nullptr);
  // Later tags win over earlier ones in GTK: a format's tag over the plain
  // one that may lie under it.
  render(tag, f);
  // Both maps store the same index into formats_ and tags_, which only ever grow.
  by_format_[f] = static_cast<int>(formats_.size());
  by_tag_[tag] = static_cast<int>(formats_.size());
  formats_.push_back(f);
  tags_.push_back(tag);
  return tag;
}

const char_format* format_table::format_of(GtkTextTag* tag) const {
  const auto it = by_tag_.find(tag);
  return it == by_tag_.end() ? nullptr : &formats_[static_cast<size_t>(it->second)];
}

char_format format_table::format_at(const GtkTextIter& iter) const {
  GSList* tags = gtk_text_iter_get_tags(&iter);  // weakest first
  char_format f = default_format();
  // The list runs weakest first, so the last tag of this table wins; tags from elsewhere are
  // skipped.
  for (GSList* t = tags; t; t = t->next)
    if (const char_format* found = format_of(GTK_TEXT_TAG(t->data))) f = *found;
  g_slist_free(tags);
  return f;
}

int format_table::row_index(const std::vector<int>& edges) {
  // A linear search hands equal edge lists one index, so formats of the same row compare equal.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == edges) return static_cast<int>(i);
  rows_.push_back(edges);
  return static_cast<int>(rows_.size()) - 1;
}

const std::vector<int>& format_table::row_edges(int row) const {
  static const std::vector<int> none;
  return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[static_cast<size_t>(row)] : none;
}

void format_table::set_text_mode(bool on) {
  if (on == text_mode_) return;
  text_mode_ = on;
  // Tags are changed in place, so the text keeps its tags and only their look changes.
  for (size_t i = 0; i < tags_.size(); ++i) render(tags_[i], formats_[i]);
}

void format_table::set_zoom(int numerator, int denominator) {
  // Non-positive values leave the previous zoom in force.
  if (numerator <= 0 || denominator <= 0) return;
  zoom_num_ = numerator;
  zoom_den_ = denominator;
  for (size_t i = 0; i < tags_.size(); ++i) render(tags_[i], formats_[i]);
}

void format_table::render(GtkTextTag* tag, const char_format& f) const {
  using namespace text;
  // Sizes are half-points: 24 at zoom 3/2 gives 12 × 1.5 = 18 points. The result is held to at
  // least 1.
  const double points = f.size / 2.0 * zoom_num_ / zoom_den_;
  g_object_set(tag, "size-points", points > 1 ? points : 1.0, nullptr);
  if (std::optional<std::string> face = encoding_font_name(f.font, text_mode_))
    g_object_set(tag, "family", face->c_str(), nullptr);
  g_object_set(tag, "weight", f.styles & kStyleBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, "style",
               f.styles & kStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, "underline",
               f.styles & kStyleUnderline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE, "variant",
               f.styles & kStyleSmallCaps ? PANGO_VARIANT_SMALL_CAPS : PANGO_VARIANT_NORMAL, nullptr);
  // The rise is a third of the point size (18 points gives 6), in Pango units. Superscript is
  // checked first, so it wins if both bits are set.
  const int rise_pixels = static_cast<int>(points / 3);
  if (f.styles & kStyleSuper)
    g_object_set(tag, "rise", rise_pixels * PANGO_SCALE, "scale", PANGO_SCALE_SMALL, nullptr);
  else if (f.styles & kStyleSub)
    g_object_set(tag, "rise", -rise_pixels * PANGO_SCALE, "scale", PANGO_SCALE_SMALL, nullptr);
  switch (f.colour) {
    case kColourRed: g_object_set(tag, "foreground", "#FF0000", nullptr); break;
    case kColourGreen: g_object_set(tag, "foreground", "#00FF00", nullptr); break;
    case kColourBlue: g_object_set(tag, "foreground", "#0000FF", nullptr); break;
    // Any other colour sets no foreground and keeps the view's own.
    default: break;
  }
  if (f.hidden) g_object_set(tag, "invisible", TRUE, nullptr);
  if (f.centred) g_object_set(tag, "justification", GTK_JUSTIFY_CENTER, nullptr);
  // Integer division by 15 truncates. An indent of 300 twips gives a left margin of −20 and a
  // first-line indent of 20 pixels.
  if (f.indent) g_object_set(tag, "left-margin", pixels_of_twips(-f.indent), "indent", pixels_of_twips(f.indent), nullptr);
  const std::vector<int>& edges = row_edges(f.row);
  if (!edges.empty()) {
    PangoTabArray* tabs = pango_tab_array_new(static_cast<int>(edges.size()), TRUE);
    for (size_t i = 0; i < edges.size(); ++i)
      pango_tab_array_set_tab(tabs, static_cast<int>(i), PANGO_TAB_LEFT, pixels_of_twips(edges[i]) * zoom_num_ / zoom_den_);
    g_object_set(tag, "tabs", tabs, nullptr);
    // The boxed property holds its own copy, so this array can be freed here.
    pango_tab_array_free(tabs);
  }
}

}  // namespace lexmere::textgui
