/*
 * Sets up and tears down the GTK tests of frames and dialogs, and gives them helpers. Once per
 * process it initialises the GUI and registers simple TRUEDBF and BUSY functions; each test then
 * gets a fresh temporary folder, a dialog observer that records message boxes and answers every
 * dialog in turn from the queue set by answerDialogs, and a hook that records database views
 * instead of opening them. TearDown clears the services before destroying the frames, checks that
 * no frame or answer is left, consumes a posted quit and removes the folder. The remaining helpers
 * build input events, answer file choosers and measure laid-out windows for cut labels and
 * misplaced controls.
 */
#include "gui_fixture.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <fstream>

#include "runtime/core/registry.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/shell_services.h"
#include "shell/gui/view_links.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"

namespace lxtest {

namespace {
// Set by guiInit once; when false every test is skipped.
bool g_display = false;

// Stand-in for the table layer: a table is an existing file named *.dbf.
xb::Item fakeTrueDbf(xb::Args& a) {
  // A table is any existing file whose name ends in .dbf; anything else, a name without extension
  // included, reads as false.
  std::string p(a.strAt(0));
  return xb::Item::logical(g_str_has_suffix(p.c_str(), ".dbf") && g_file_test(p.c_str(), G_FILE_TEST_EXISTS));
}
// Always reports not busy.
xb::Item fakeBusy(xb::Args&) { return xb::Item::logical(false); }
// A dialog whose answer went astray (keys typed into a busy display can
// be lost) would keep its test waiting for ever: after a while it is
// cancelled and the test fails instead.
constexpr guint kDialogAnswerSeconds = 30;

// One per answered dialog: a reference to it, the timer source (0 once fired or removed) and the
// response handler to disconnect.
struct HangWatch {
  GtkDialog* dialog;
  guint source = 0;
  gulong responded = 0;
};

// The response cancels the timer; if the timer fires first and the dialog is still mapped, the
// test fails and the dialog is cancelled. Either way the source's destroy notify disconnects the
// handler and frees the watch, so the handler acts at most once.
void watchForHang(GtkDialog* dlg) {
  auto* w = new HangWatch{GTK_DIALOG(g_object_ref(dlg))};
  w->responded = g_signal_connect_swapped(dlg, "response", G_CALLBACK(+[](HangWatch* w) {
                                            if (w->source) g_source_remove(w->source);
                                          }),
                                          w);
  w->source = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kDialogAnswerSeconds,
      [](gpointer d) -> gboolean {
        auto* w = static_cast<HangWatch*>(d);
        // Cleared first because returning G_SOURCE_REMOVE removes the source, and the cancel below
        // runs the response handler, which must not remove it again.
        w->source = 0;
        if (gtk_widget_get_mapped(GTK_WIDGET(w->dialog))) {
          ADD_FAILURE() << "dialog \"" << gtk_window_get_title(GTK_WINDOW(w->dialog)) << "\" still open "
                        << kDialogAnswerSeconds << " s after its answer; cancelled";
          gtk_dialog_response(w->dialog, GTK_RESPONSE_CANCEL);
        }
        return G_SOURCE_REMOVE;
      },
      w,
      [](gpointer d) {
        auto* w = static_cast<HangWatch*>(d);
        g_signal_handler_disconnect(w->dialog, w->responded);
        g_object_unref(w->dialog);
        delete w;
      });
}
}  // namespace

// Its content is a plain drawing area.
RecordingView::RecordingView() : ui::Window("lxTest") { attach(gtk_drawing_area_new()); }

// Records every message with its wParam; a command takes its answer from commandAnswers by id,
// anything else is left unhandled.
ui::Result RecordingView::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  got.push_back({msg, w});
  if (msg == ui::kMsgCommand) {
    auto it = commandAnswers.find(int(ui::commandId(w)));
    return it == commandAnswers.end() ? ui::kNotHandled : it->second;
  }
  return ui::kNotHandled;
}

// True if any command message with that id was recorded, handled or not.
bool RecordingView::sawCommand(int id) const {
  for (const auto& g : got)
    if (g.msg == ui::kMsgCommand && int(ui::commandId(g.w)) == id) return true;
  return false;
}

// Matches message and wParam exactly.
bool RecordingView::sawMessage(unsigned msg, ui::WParam w) const {
  for (const auto& g : got)
    if (g.msg == msg && g.w == w) return true;
  return false;
}

void GuiTest::SetUpTestSuite() {
  // SetUpTestSuite runs once per suite; the flag keeps initialisation and registration to the
  // first.
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Dialog settings stay in memory: tests write nothing to the desktop.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_display = lexmere::gui::guiInit();
    lexmere::gui::registerGuiFunctions();
    xb::Registry::global().add("TRUEDBF", fakeTrueDbf);
    xb::Registry::global().add("BUSY", fakeBusy);
  }
}

void GuiTest::SetUp() {
  // Without a display every test is skipped before it makes anything.
  if (!g_display) GTEST_SKIP() << "no display";
  gchar* d = g_dir_make_tmp("lxui-XXXXXX", nullptr);
  dir = d;
  g_free(d);
  ui::setDialogObserver([this](GtkDialog* dlg) {
    // Only message boxes are recorded, as title and text; other dialogs, such as file choosers,
    // are answered but not listed.
    if (GTK_IS_MESSAGE_DIALOG(dlg)) boxes.push_back({gtk_window_get_title(GTK_WINDOW(dlg)), dialogText(dlg)});
    // A dialog with no queued answer fails the test and is cancelled, so it cannot block.
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << dialogText(dlg);
      gtk_dialog_response(dlg, GTK_RESPONSE_CANCEL);
      return;
    }
    auto a = answers_.front();
    answers_.erase(answers_.begin());
    // Watched before it is answered, since an answer such as chooseFile runs the main loop itself.
    watchForHang(dlg);
    a(dlg);
  });
  // Database views are recorded with the frame's file, mode and record, and reported opened.
  lexmere::gui::viewOpeners().openDatabaseView = [this](lexmere::gui::LxFrame& f, unsigned mode, long record) {
    opened.push_back({f.file, mode, record});
    return true;
  };
}

void GuiTest::TearDown() {
  if (!g_display) return;
  // The tests' services capture their locals: they go before the frames.
  lexmere::gui::shellServices() = {};
  lexmere::gui::viewOpeners() = {};
  auto open = lexmere::gui::frames::all();
  // Destroyed newest first.
  for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->destroy();
  pump();
  EXPECT_EQ(lexmere::gui::frames::count(), 0u);
  ui::setDialogObserver(nullptr);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialog answers left";
  if (ui::quitPosted()) ui::runMessageLoop();  // consumes the quit a test posted
  // Removes the files made in the folder, then the folder.
  if (GDir* gd = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(gd)) g_remove((dir + "/" + n).c_str());
    g_dir_close(gd);
  }
  g_rmdir(dir.c_str());
}

void GuiTest::pump() {
  // The test stands for the program's main loop, not for a long operation
  // that lets the loop run inside it (ui::dispatchPending): bounded in the
  // same way, so a source that is always ready cannot hold the test.
  for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

// Writes content to name in the test folder and returns the full path.
std::string GuiTest::makeFile(const std::string& name, const std::string& content) {
  std::string p = dir + "/" + name;
  std::ofstream(p) << content;
  return p;
}

// Replaces any queue; answers never used fail the test in TearDown.
void GuiTest::answerDialogs(std::vector<std::function<void(GtkDialog*)>> answers) { answers_ = std::move(answers); }

std::string dialogText(GtkDialog* d) {
  // Empty for any dialog that is not a message box.
  if (!GTK_IS_MESSAGE_DIALOG(d)) return {};
  gchar* t = nullptr;
  g_object_get(d, "text", &t, nullptr);
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

// Clicks the control with id 1 and watches for a response. A response means the form accepted and
// closed, so false; none means it refused, so it is cancelled and true is returned.
bool pressOkCancellingARefusal(GtkDialog* form) {
  int response = GTK_RESPONSE_NONE;
  const gulong seen = g_signal_connect(form, "response", G_CALLBACK(+[](GtkDialog*, int r, gpointer to) {
                                         *static_cast<int*>(to) = r;
                                       }),
                                       &response);
  gtk_button_clicked(GTK_BUTTON(findControl(GTK_WIDGET(form), 1)));
  // Disconnected before return, since the handler writes to a local.
  g_signal_handler_disconnect(form, seen);
  if (response != GTK_RESPONSE_NONE) return false;
  gtk_dialog_response(form, GTK_RESPONSE_CANCEL);
  return true;
}

GtkWidget* findControl(GtkWidget* w, int id) {
  // Depth first by the lx-control-id key, returning the first match or null; a widget without the
  // key reads as 0.
  if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "lx-control-id")) == id) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = findControl(GTK_WIDGET(l->data), id);
  g_list_free(children);
  return found;
}

namespace {
struct LabelWalk {
  GtkWidget* top;
  std::vector<GtkWidget*> labels, controls;
};

// Skips hidden widgets and all beneath them; forall also reaches internal children.
void collectLabelsAndControls(GtkWidget* w, gpointer data) {
  auto* walk = static_cast<LabelWalk*>(data);
  if (!gtk_widget_is_visible(w)) return;
  if (GTK_IS_LABEL(w)) walk->labels.push_back(w);
  if (g_object_get_data(G_OBJECT(w), "lx-control-id")) walk->controls.push_back(w);
  if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), collectLabelsAndControls, walk);
}

// The widget's allocated size at its origin translated into top's coordinates.
GdkRectangle rectIn(GtkWidget* w, GtkWidget* top) {
  GdkRectangle r{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
  gtk_widget_translate_coordinates(w, top, 0, 0, &r.x, &r.y);
  return r;
}
}  // namespace

// Clipped first to top's bounds, then to the view of each scrolled window between w and top; a
// zero rectangle means nothing shows.
GdkRectangle shownPart(GtkWidget* w, GtkWidget* top) {
  GdkRectangle shown = rectIn(w, top);
  GdkRectangle whole{0, 0, gtk_widget_get_allocated_width(top), gtk_widget_get_allocated_height(top)};
  if (!gdk_rectangle_intersect(&shown, &whole, &shown)) return {};
  for (GtkWidget* a = gtk_widget_get_parent(w); a && a != top; a = gtk_widget_get_parent(a)) {
    if (!GTK_IS_SCROLLED_WINDOW(a)) continue;
    GdkRectangle view = rectIn(a, top);
    if (!gdk_rectangle_intersect(&shown, &view, &shown)) return {};
  }
  return shown;
}

// Lists each shown label whose natural width exceeds its room. For a label at x 10, width 150,
// with a control beside it at x 100 on an overlapping row, room is min(150, 90) = 90; a natural
// width of 120 gives "text: 90 < 120".
std::vector<std::string> cutLabels(GtkWidget* w) {
  LabelWalk walk{w, {}, {}};
  collectLabelsAndControls(w, &walk);
  std::vector<std::string> cut;
  for (GtkWidget* label : walk.labels) {
    int natural = 0;
    gtk_widget_get_preferred_width(label, nullptr, &natural);
    const GdkRectangle r = rectIn(label, w);
    // A label scrolled out of view is not judged.
    if (shownPart(label, w).height == 0) continue;
    // The label's own width, up to the window's edge and to the first
    // control beside it that is not one of its containers.
    int room = std::min(r.width, gtk_widget_get_allocated_width(w) - r.x);
    for (GtkWidget* c : walk.controls) {
      if (c == label || gtk_widget_is_ancestor(label, c) || gtk_widget_is_ancestor(c, label)) continue;
      const GdkRectangle o = shownPart(c, w);
      if (o.width == 0) continue;
      // Only controls starting right of the label's left edge and sharing some of its rows limit
      // it.
      if (o.x > r.x && o.y < r.y + r.height && r.y < o.y + o.height) room = std::min(room, o.x - r.x);
    }
    if (room < natural)
      cut.push_back(std::string(gtk_label_get_text(GTK_LABEL(label))) + ": " + std::to_string(room) + " < " +
                    std::to_string(natural));
  }
  return cut;
}

namespace {
// A control's id and, where it shows one, its text, for a message.
std::string controlName(GtkWidget* c) {
  std::string name = std::to_string(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "lx-control-id")));
  // A frame shows its text in its label widget, a button in its child; combo boxes are left at
  // their id.
  GtkWidget* text = GTK_IS_FRAME(c) ? gtk_frame_get_label_widget(GTK_FRAME(c)) : c;
  if (GTK_IS_BUTTON(text) && !GTK_IS_COMBO_BOX(text)) text = gtk_bin_get_child(GTK_BIN(text));
  if (text && GTK_IS_LABEL(text)) name += " \"" + std::string(gtk_label_get_text(GTK_LABEL(text))) + "\"";
  return name;
}

std::string rectText(const GdkRectangle& r) {
  // For example "10,20 100x30".
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Edges may touch.
bool within(const GdkRectangle& inner, const GdkRectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Where a frame holds a child, in top's coordinates: below its caption, as
// the frame would place a child of its own, and clear of the line it draws
// along its sides and bottom edge.
GdkRectangle frameInside(GtkWidget* frame, GtkWidget* top) {
  // With own at 5,5 200x100 and the child area at 7,20 196x83, each edge is 2, and a frame at
  // 10,20 in top gives 12,35 196x83; each edge is at least 1 so the drawn line is cleared.
  GtkAllocation own, inside;
  gtk_widget_get_allocation(frame, &own);
  GTK_FRAME_GET_CLASS(frame)->compute_child_allocation(GTK_FRAME(frame), &inside);
  const GdkRectangle r = rectIn(frame, top);
  const int left = std::max(1, inside.x - own.x),
            right = std::max(1, own.x + own.width - inside.x - inside.width);
  const int bottom = std::max(1, own.y + own.height - inside.y - inside.height);
  const int y = r.y + inside.y - own.y;
  return {r.x + left, y, r.width - left - right, r.y + r.height - bottom - y};
}
}  // namespace

// Reports each control that leaves the window and each pair of intersecting controls, except a
// container and its own descendants. Where one of the pair is a frame and the other is not, the
// other must lie inside the frame's child area; two frames, or two plain controls, that intersect
// are an overlap.
std::vector<std::string> unheldControls(GtkWidget* w) {
  LabelWalk walk{w, {}, {}};
  collectLabelsAndControls(w, &walk);
  std::vector<std::string> faults;
  const GdkRectangle window{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
  for (size_t i = 0; i < walk.controls.size(); ++i) {
    GtkWidget* a = walk.controls[i];
    const GdkRectangle ra = rectIn(a, w);
    if (!within(ra, window)) faults.push_back(controlName(a) + " at " + rectText(ra) + " leaves the window");
    for (size_t k = i + 1; k < walk.controls.size(); ++k) {
      GtkWidget* b = walk.controls[k];
      if (gtk_widget_is_ancestor(a, b) || gtk_widget_is_ancestor(b, a)) continue;
      const GdkRectangle rb = rectIn(b, w);
      GdkRectangle common;
      if (!gdk_rectangle_intersect(&ra, &rb, &common)) continue;
      // A frame may hold another control, wholly inside it.
      GtkWidget* frame = GTK_IS_FRAME(a) ? a : GTK_IS_FRAME(b) ? b : nullptr;
      GtkWidget* held = frame == a ? b : a;
      if (frame && !GTK_IS_FRAME(held)) {
        const GdkRectangle inside = frameInside(frame, w);
        if (!within(rectIn(held, w), inside))
          faults.push_back(controlName(held) + " at " + rectText(rectIn(held, w)) + " is not inside " +
                           controlName(frame) + " (" + rectText(inside) + ")");
      } else {
        faults.push_back(controlName(a) + " at " + rectText(ra) + " overlaps " + controlName(b) + " at " +
                         rectText(rb));
      }
    }
  }
  return faults;
}

void screenshot(GtkWidget* w, const std::string& name) {
  // Gives the loop 20 turns before the window is read.
  for (int i = 0; i < 20; ++i) ui::dispatchPending();
  GdkWindow* gw = gtk_widget_get_window(w);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
  // No pixbuf, nothing saved.
  if (!shot) return;
  // Saved under build/tests/screenshots in the source tree, created as needed.
  std::string dir = std::string(LEXMERE_SOURCE_DIR) + "/build/tests/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  gdk_pixbuf_save(shot, (dir + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

namespace {
bool chosenIs(GtkFileChooser* fc, const std::string& path) {
  gchar* n = gtk_file_chooser_get_filename(fc);
  bool same = n && path == n;
  g_free(n);
  return same;
}
}  // namespace

std::function<void(GtkDialog*)> chooseFile(std::string path, std::vector<std::string>* filters, int filter) {
  // Optionally lists the filter names into filters, picks a filter by 1-based number (0 keeps the
  // current one), sets path and accepts.
  return [path, filters, filter](GtkDialog* d) {
    ASSERT_TRUE(GTK_IS_FILE_CHOOSER(d));
    GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
    GSList* list = gtk_file_chooser_list_filters(fc);
    if (filters)
      for (GSList* l = list; l; l = l->next) filters->push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
    if (filter) gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(g_slist_nth_data(list, filter - 1)));
    g_slist_free(list);
    // A save chooser takes folder and name apart; an open chooser takes the whole path.
    if (gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* dirName = g_path_get_dirname(path.c_str());
      gchar* base = g_path_get_basename(path.c_str());
      gtk_file_chooser_set_current_folder(fc, dirName);
      gtk_file_chooser_set_current_name(fc, base);
      g_free(dirName);
      g_free(base);
    } else {
      gtk_file_chooser_set_filename(fc, path.c_str());
    }
    // The chooser takes the name once it has read the folder; it refuses
    // to answer before.
    for (int i = 0; i < 10000 && !chosenIs(fc, path); ++i) g_main_context_iteration(nullptr, TRUE);
    gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
  };
}

void pressMouse(GtkWidget* w, double x, double y, guint button) {
  GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
  // Referenced because gdk_event_free releases the window; the pointer of the default seat is set
  // as the event's device.
  e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
  e->button.x = x;
  e->button.y = y;
  e->button.button = button;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(w, e);
  gdk_event_free(e);
}

std::function<void(GtkDialog*)> pressButton(int response) {
  // Emits the given response as if its button were pressed.
  return [response](GtkDialog* d) { gtk_dialog_response(d, response); };
}

}  // namespace lxtest
