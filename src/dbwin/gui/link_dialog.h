// The Link dialog of a rich-text editor (a database field's editor or the
// text editor): writes a link around the selected text, or rewrites or
// removes the link being edited, choosing the target from the global
// reference databases and, for field editors, the table's local ones. A
// record may be chosen in a browse of the target, left with Exit.
#pragma once

#include <string>

#include "text/gui/rich_edit.h"

namespace lexmere::dbwin::gui {

void link_dialog(lexmere::textgui::RichEdit& editor, bool existing, const std::string& after_x, long start, long end,
                 long field);

void installLinkDialog();

}  // namespace lexmere::dbwin::gui
