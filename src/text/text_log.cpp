/*
 * Sends text-layer messages to one replaceable process-wide sink, or to a GLib warning while none
 * is installed.
 */
#include "text/text_log.h"

#include <glib.h>

namespace lexmere::text {
namespace {
TextLogSink g_sink = nullptr;
}

TextLogSink set_text_log_sink(TextLogSink sink) {
  TextLogSink prev = g_sink;
  g_sink = sink;
  return prev;
}

void text_log(const std::string& message) {
  if (g_sink) {
    g_sink(message);
    return;
  }
  g_warning("%s", message.c_str());
}

}  // namespace lexmere::text
