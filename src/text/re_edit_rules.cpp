/*
 * Computes the rich-edit controls' rules from the arguments alone, with no state kept between
 * calls.
 */
#include "text/re_edit_rules.h"

#include <algorithm>

namespace lexmere::text {

re_zoom_ratio re_zoom(int factor, int fontSizeMax) {
  // FONTSIZEMAX 12 gives 240 / 24 = 10, so the start factor of 10 shows 10/10; a maximum of zero
  // or below gives denominator 0.
  const int denominator = fontSizeMax > 0 ? 240 / (2 * fontSizeMax) : 0;
  return {factor, denominator};
}

int re_toggled_height(int heightTwips, int fontSizeMax, int fontSizeMin) {
  const int normal = 2 * fontSizeMax * 10, small = 2 * fontSizeMin * 10;
  return heightTwips == normal ? small : normal;
}

long re_limit_for_paste(long limit, long clipboardLength, long textLength) {
  // Limit 0x20000, clipboard 1000 and text 30000 give 5 x 31000 + 65536 = 220536, which is above
  // the old limit.
  return std::max(limit, 5 * (clipboardLength + textLength) + 0x10000);
}

long re_limit_for_break(long textLength) { return std::max(textLength * 3 / 2, 0x10000L); }

re_effect_bits re_effect_of(re_effect e) {
  switch (e) {
    case re_effect::bold: return {0x1, 0x1};
    case re_effect::italic: return {0x2, 0x2};
    case re_effect::underline: return {0x4, 0x4};
    case re_effect::small_caps: return {0x40, 0x40};
    case re_effect::superscript: return {0x30000, 0x20000};
    case re_effect::subscript: return {0x30000, 0x10000};
  }
  return {0, 0};
}

// Bold on 0x5 finds its bit set and clears it, giving 0x4; superscript on a subscript run,
// 0x10000, clears the shared mask and sets 0x20000.
unsigned re_toggled_effects(unsigned effects, re_effect e) {
  const re_effect_bits b = re_effect_of(e);
  // Superscript and subscript share one mask: toggling one on clears the
  // other, so a run is never both.
  const unsigned on = (effects & b.effect) ? 0 : b.effect;
  return (effects & ~b.mask) | on;
}

re_protected_answer re_protected_rule(re_protected_change change) {
  switch (change) {
    case re_protected_change::copy:
    case re_protected_change::paragraph_format:
    case re_protected_change::replace_whole_text: return re_protected_answer::allow;
    case re_protected_change::replace_selection_rtf: return re_protected_answer::refuse_silently;
    case re_protected_change::typing: return re_protected_answer::drop_silently;
    case re_protected_change::other: return re_protected_answer::ask;
  }
  // Any value outside the listed changes is asked about.
  return re_protected_answer::ask;
}

}  // namespace lexmere::text
