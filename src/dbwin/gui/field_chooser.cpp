/*
 * Runs a modal dialog that lists every field of a table with a tick each, lets the user reorder
 * the rows and tick or untick them, and on OK writes the ticked fields, in list order, into the
 * table's visible field list. The list store is the only working copy: each handler reads it into
 * ChooserRow values with readRows, passes them to the chooser rules, and writes the ticks back
 * with writeTicks. The handlers share one stack Chooser that lives only as long as the run, and
 * they find the rows by position. An empty selection is refused and the dialog runs again.
 */
#include "dbwin/gui/field_chooser.h"

#include <gdk/gdkkeysyms.h>

#include "dbwin/field_adapters.h"
#include "dbwin/field_chooser_rules.h"
#include "ui/dialog_run.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

namespace {

// The store's columns in order; COL_NAME, COL_TITLE and COL_TYPE must stay consecutive, because
// the text columns are built as COL_NAME + i, and COL_COUNT must stay last as the column count.
enum Column { COL_FIELD, COL_NAME, COL_TITLE, COL_TYPE, COL_SELECTED, COL_COUNT };

// Distinct ids stored on the two show/hide buttons, so that one click handler can tell which
// button was pressed.
constexpr int kNumerics = 100;
constexpr int kNotes = 101;

const char* kHelp =
    "<b>Shift Up</b>, <b>Shift Down</b> / <b>Ctrl click</b> to highlight fields\n<b>Ctrl A</b> to highlight all "
    "fields.\n<b>Ins</b>, <b>Space</b>, <b>Gray +</b> / <b>checkbox click</b> to select / unselect a field / all "
    "highlighted fields.\n<b>Ctrl Up</b>, <b>Ctrl Down</b> / <b>mouse drag</b> to move a field.\nStart typing to "
    "search for a field, then <b>Up</b>, <b>Down</b> to move between matches.\n";

// A function-local static, so that a callback registered before any dialog runs is kept; it stays
// empty until setFieldChooserObserver sets it.
std::function<void(GtkDialog*, GtkTreeView*)>& observer() {
  static std::function<void(GtkDialog*, GtkTreeView*)> f;
  return f;
}

// The state the signal handlers share for one run. It points at stack and widget objects that are
// valid only until the dialog is destroyed.
struct Chooser {
  DbTable* table;
  GtkListStore* store;
  GtkTreeView* view;
};

// The field number and tick of each row, in the order shown. A row dragged or swapped moves with
// its field number, so this order is the chosen field order.
std::vector<ChooserRow> readRows(GtkListStore* store) {
  std::vector<ChooserRow> rows;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it); ok;
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it)) {
    int field = 0;
    gboolean on = FALSE;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &it, COL_FIELD, &field, COL_SELECTED, &on, -1);
    rows.push_back({field, on != FALSE});
  }
  return rows;
}

// Writes the ticks back by position, so it expects rows read from this same store with no row
// added or moved in between. It stops at whichever of the two runs out first.
void writeTicks(GtkListStore* store, const std::vector<ChooserRow>& rows) {
  GtkTreeIter it;
  size_t i = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it); ok && i < rows.size();
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it), ++i)
    gtk_list_store_set(store, &it, COL_SELECTED, rows[i].selected, -1);
}

// Gives the row indices of the highlighted rows, in the selection's order, with the cursor row
// moved to the front. Example: highlighted {2, 5, 7} with the cursor on 5 gives {5, 2, 7}. A
// cursor outside the highlight leaves the order as it was.
std::vector<size_t> highlighted(GtkTreeView* view) {
  std::vector<size_t> out;
  GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), nullptr);
  for (GList* p = paths; p; p = p->next) out.push_back(size_t(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]));
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  // The first highlighted row is the one the cursor is on when it is highlighted.
  GtkTreePath* cursor = nullptr;
  gtk_tree_view_get_cursor(view, &cursor, nullptr);
  if (cursor) {
    size_t c = size_t(gtk_tree_path_get_indices(cursor)[0]);
    auto at = std::find(out.begin(), out.end(), c);
    if (at != out.end()) std::rotate(out.begin(), at, at + 1);
    gtk_tree_path_free(cursor);
  }
  return out;
}

// Handles the chooser's own keys and returns TRUE, so the tree view's default handling does not
// also act on them. Any other key returns FALSE and goes on to the view, including the typing that
// starts a search.
gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer p) {
  auto* c = static_cast<Chooser*>(p);
  bool ctrl = e->state & GDK_CONTROL_MASK;
  if (e->keyval == GDK_KEY_space || e->keyval == GDK_KEY_Insert || e->keyval == GDK_KEY_KP_Add) {
    auto rows = readRows(c->store);
    auto marked = highlighted(c->view);
    // The rules change the ticks of the highlighted rows in `rows`. Their answer decides whether
    // the cursor steps down one row after them, which it does only when a row lies below the first
    // highlighted one.
    bool moveOn = chooser_toggle_highlighted(rows, marked);
    writeTicks(c->store, rows);
    if (moveOn && marked[0] + 1 < rows.size()) {
      GtkTreePath* next = gtk_tree_path_new_from_indices(int(marked[0] + 1), -1);
      gtk_tree_view_set_cursor(c->view, next, nullptr, FALSE);
      gtk_tree_path_free(next);
    }
    return TRUE;
  }
  // Ctrl+Up or Ctrl+Down swaps the cursor row with the row next to it. At the top or bottom there
  // is no neighbour, so nothing moves, but the key is still used up.
  if (ctrl && (e->keyval == GDK_KEY_Up || e->keyval == GDK_KEY_Down)) {
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(c->view, &cursor, nullptr);
    if (!cursor) return TRUE;
    GtkTreeIter a, b;
    gtk_tree_model_get_iter(GTK_TREE_MODEL(c->store), &a, cursor);
    b = a;
    bool ok = e->keyval == GDK_KEY_Up ? gtk_tree_model_iter_previous(GTK_TREE_MODEL(c->store), &b)
                                      : gtk_tree_model_iter_next(GTK_TREE_MODEL(c->store), &b);
    if (ok) {
      // A list store iterator stays on its row through a swap, so `a` then gives the row's new
      // position and the cursor follows the moved field.
      gtk_list_store_swap(c->store, &a, &b);
      GtkTreePath* moved = gtk_tree_model_get_path(GTK_TREE_MODEL(c->store), &a);
      gtk_tree_view_set_cursor(c->view, moved, nullptr, FALSE);
      gtk_tree_path_free(moved);
    }
    gtk_tree_path_free(cursor);
    return TRUE;
  }
  return FALSE;
}

// A click on one checkbox flips only that row. The highlighted rows are left alone; only the keys
// act on all of them.
void onToggled(GtkCellRendererToggle*, gchar* path, gpointer p) {
  auto* c = static_cast<Chooser*>(p);
  GtkTreeIter it;
  if (!gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(c->store), &it, path)) return;
  gboolean on = FALSE;
  gtk_tree_model_get(GTK_TREE_MODEL(c->store), &it, COL_SELECTED, &on, -1);
  gtk_list_store_set(c->store, &it, COL_SELECTED, !on, -1);
}

}  // namespace

void setFieldChooserObserver(std::function<void(GtkDialog*, GtkTreeView*)> f) { observer() = std::move(f); }

// Returns true only when OK was pressed with at least one field ticked. In that case the table's
// field_list is replaced and its fields-changed notification runs after the dialog has been
// destroyed.
bool field_chooser_run(DbTable& t, GtkWindow* parent) {
  GtkWidget* d = gtk_dialog_new_with_buttons("Choose fields to display and field order", parent, GTK_DIALOG_MODAL,
                                             "OK", GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
  gtk_window_set_default_size(GTK_WINDOW(d), 600, 500);
  GtkListStore* store = gtk_list_store_new(COL_COUNT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                           G_TYPE_BOOLEAN);
  for (const ChooserRow& r : chooser_rows(t)) {
    // Field numbers from chooser_rows are 1-based indices into t.fields.
    const DbField& f = t.fields[size_t(r.field - 1)];
    GtkTreeIter it;
    gtk_list_store_append(store, &it);
    gtk_list_store_set(store, &it, COL_FIELD, r.field, COL_NAME, f.name.c_str(), COL_TITLE,
                       t.field_alias_part(r.field, true, true).c_str(), COL_TYPE, field_type_name(f.type).c_str(),
                       COL_SELECTED, r.selected, -1);
  }
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view now holds its own reference to the store. Dropping this one lets the store go with
  // the view, and `store` stays valid while the dialog lives.
  g_object_unref(store);
  Chooser chooser{&t, store, GTK_TREE_VIEW(view)};
  const char* titles[] = {"Field name", "Field description", "Field type"};
  for (int i = 0; i < 3; ++i)
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new_with_attributes(
                                                         titles[i], gtk_cell_renderer_text_new(), "text", COL_NAME + i, nullptr));
  GtkCellRenderer* tick = gtk_cell_renderer_toggle_new();
  g_signal_connect(tick, "toggled", G_CALLBACK(onToggled), &chooser);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                              gtk_tree_view_column_new_with_attributes("Selected", tick, "active", COL_SELECTED, nullptr));
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
  // Drag and drop moves rows within the store itself, so a dragged order is read back the same way
  // as a swapped one.
  gtk_tree_view_set_reorderable(GTK_TREE_VIEW(view), TRUE);
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(view), COL_NAME);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), TRUE);
  g_signal_connect(view, "key-press-event", G_CALLBACK(onKey), &chooser);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
  GtkWidget* help = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(help), kHelp);
  gtk_box_pack_start(GTK_BOX(box), help, FALSE, FALSE, 4);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // Alt+N and Alt+O press these; OK (Enter) bears no access key, so that
  // Alt+O is the notes' alone.
  for (auto [label, id] : {std::pair{"Show/Hide all _numerics", kNumerics}, std::pair{"Show/Hide all n_otes", kNotes}}) {
    GtkWidget* b = gtk_button_new_with_mnemonic(label);
    g_object_set_data(G_OBJECT(b), "chooser-action", GINT_TO_POINTER(id));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer p) {
                       auto* c = static_cast<Chooser*>(p);
                       auto rows = readRows(c->store);
                       if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "chooser-action")) == kNumerics)
                         chooser_toggle_numerics(*c->table, rows);
                       else
                         chooser_toggle_notes(*c->table, rows);
                       writeTicks(c->store, rows);
                     }), &chooser);
    gtk_box_pack_start(GTK_BOX(buttons), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  gtk_widget_show_all(d);
  // The observer gets the live dialog and view just after they are shown and before the modal run
  // starts.
  if (observer()) observer()(GTK_DIALOG(d), GTK_TREE_VIEW(view));
  bool applied = false;
  for (;;) {
    if (ui::runDialog(GTK_DIALOG(d)) != GTK_RESPONSE_OK) break;
    // Any response other than OK, including closing the window, leaves the loop with nothing
    // applied.
    std::vector<int> list = chooser_field_list(readRows(store));
    if (list.empty()) {
      ui::messageBox("Select a field to display", "Error", xb::Buttons::Ok, xb::Icon::Error);
      // An empty choice shows the error and runs the dialog again with the rows as the user left
      // them.
      continue;
    }
    t.field_list = list;
    applied = true;
    break;
  }
  gtk_widget_destroy(d);
  if (applied) t.notify_fields_changed();
  return applied;
}

}  // namespace lexmere::dbwin::gui
