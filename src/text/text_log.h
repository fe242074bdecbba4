// Where the text layer reports what goes wrong while loading tables and
// converting text ("Could not open encoding file ...", "... error in line 3").
//
// The program's log installs itself as the sink at start-up; until then the
// messages go to GLib's warning channel. Tests install a sink of their own to
// see the messages.
#pragma once

#include <string>

namespace lexmere::text {

using TextLogSink = void (*)(const std::string& message);

// Installs a sink (nullptr restores the GLib default); returns the previous.
TextLogSink set_text_log_sink(TextLogSink sink);
void text_log(const std::string& message);

}  // namespace lexmere::text
