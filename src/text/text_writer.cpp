/*
 * Restores an RTF group's saved reading state when the group closes, gives the reader state its
 * font-row lookup, and picks a writer by name.
 */
#include "text/text_writer.h"

#include "text/html_writer.h"
#include "text/lxm_writer.h"

namespace lexmere::text {

const rtf_font_row& text_reader_state::current_row() { return font_map[font_row]; }

void text_group_state::restore(text_writer& w, text_reader_state& st) const {
  w.pop_style(st, styles);
  // A changed colour first closes the open run; the saved colour is reopened only when closing
  // left no colour and the group had one.
  if (st.colour != colour) {
    w.set_property(st, kPropColour, 0);
    if (st.colour == 0 && colour != 0) w.set_property(st, kPropColour, colour);
  }
  st.font = font;
  st.saved_font = saved_font;
  st.size = size;
  st.protect = protect;
  st.hidden = hidden;
  st.font_row = font_row;
}

std::unique_ptr<text_writer> make_text_writer(std::string_view name) {
  if (name == "lxm") return std::make_unique<lxm_writer>();
  if (name == "html") return std::make_unique<html_writer>();
  return nullptr;
}

}  // namespace lexmere::text
