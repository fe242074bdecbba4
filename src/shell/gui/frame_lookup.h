// Looking across the frames: repainting them all, and the record a frame
// shows for a file named at the end of a text.
#pragma once

#include <string>

namespace lexmere::gui {

// frames_update: repaints every frame at once.
void framesUpdate();
// frame_record_of_file: the current record of the first database frame
// whose file name begins with the part of the text after its last blank;
// 0 when the text has no blank or no frame matches.
long frameRecordOfFile(const std::string& text);

}  // namespace lexmere::gui
