// Rules of the rich-edit controls that need no window: zoom, text sizes,
// text limits, the formatting toggles and what may change protected text.
// Sizes are in twips (1/20 point) as character formats carry them.
#pragma once

namespace lexmere::text {

// The initial text limit of a control (characters).
constexpr long kReTextLimit = 0x20000;

// The zoom a control shows: numerator factor (the View menu's zoom level,
// 10 at start) over 240 / (2 x FONTSIZEMAX) in integer division.
struct re_zoom_ratio {
  int numerator, denominator;
};
re_zoom_ratio re_zoom(int factor, int font_size_max);

// Twips of a size in points.
constexpr int re_twips_of_points(double points) { return int(points * 20); }
// The size toggle: from the normal height (2 x FONTSIZEMAX x 10 twips) to
// the small one (2 x FONTSIZEMIN x 10); any other height becomes normal.
int re_toggled_height(int height_twips, int font_size_max, int font_size_min);
// One step of Increase / Decrease size: one point.
constexpr int kReSizeStepTwips = 20;

// The text limit before a paste: at least 5 x (clipboard + text length)
// + 0x10000; before a paragraph break typed with re_insert_cr: 1.5 x the
// text length, at least 0x10000.
long re_limit_for_paste(long limit, long clipboard_length, long text_length);
long re_limit_for_break(long text_length);

// The formatting toggles: the mask of the effect and the bits toggled.
enum class re_effect { bold, italic, underline, small_caps, superscript, subscript };
struct re_effect_bits {
  unsigned mask, effect;
};
re_effect_bits re_effect_of(re_effect e);
// The effects after a toggle (a link's format never changes: callers ask
// before). Superscript and subscript exclude each other.
unsigned re_toggled_effects(unsigned effects, re_effect e);

// A change that touches protected text (footnote numbers, special codes).
enum class re_protected_change { copy, paragraph_format, replace_whole_text, replace_selection_rtf, typing, other };
enum class re_protected_answer { allow, refuse_silently, drop_silently, ask };
re_protected_answer re_protected_rule(re_protected_change change);
// The question asked ("Warning", No the default).
constexpr const char* kReProtectedQuestion = "This operation can change the protected characters.\nAre you sure?";

}  // namespace lexmere::text
