// The font mapping assistant (command 2335) and the font-map conversion
// (command 2336) of the frames' menu.
//
// The assistant converts an old RTF document again and again, each time
// asking about what stopped the conversion: a font without a conversion
// table gets one (chosen or created empty), a character its font cannot
// name gets a line in the font's table. It ends with the "Done!" message
// when the document converts whole or the user cancels.
#pragma once

namespace lexmere::textgui {

void font_map_assistant();

// Installs commands 2335 and 2336 in the frames.
void installFontMapCommands();

}  // namespace lexmere::textgui
