/*
 * Scans every frame in the frame table, either to force an immediate repaint of each window or to
 * find the current record of the first database frame whose file matches a name.
 */
#include "shell/gui/frame_lookup.h"

#include <strings.h>

#include "shell/gui/frame_table.h"
#include "shell/gui/view_links.h"

namespace lexmere::gui {

void framesUpdate() {
  for (auto& f : frames::all()) {
    if (GtkWidget* w = f->widget()) {
      gtk_widget_queue_draw(w);
      // Processing updates right away paints now instead of waiting for the main loop.
      if (GdkWindow* g = gtk_widget_get_window(w)) gdk_window_process_updates(g, TRUE);
    }
  }
}

long frameRecordOfFile(const std::string& text) {
  // The name must match the start of the stored full path, ignoring case. The text "see
  // /data/cust" matches a frame of "/data/customers.dbf", while a text ending in a blank gives 0.
  size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return 0;
  std::string name = text.substr(blank + 1);
  if (name.empty()) return 0;
  for (auto& f : frames::all()) {
    if (!f->isDatabase() || !f->table) continue;
    // Names are compared without regard to case, as the lists show them.
    if (f->file.size() >= name.size() && strncasecmp(f->file.c_str(), name.c_str(), name.size()) == 0)
      return f->table->recno();
  }
  return 0;
}

}  // namespace lexmere::gui
