// Puts the rich-edit layer into the program: the text subsystem's
// converters for the clipboard and the message boxes, the rich fields of
// the forms, the keyboard remapping's typing entry and the frames'
// editing commands (the focused control is offered them first).
#pragma once

namespace lexmere::textgui {
void installRichEditLayer();
}
