#include "dbwin/gui/link_dialog.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "db/inf_file.h"
#include "dbwin/gui/database_commands.h"
#include "dbwin/gui/database_views.h"
#include "shell/cfg_dialog.h"
#include "shell/gui/config_window.h"
#include "dbwin/link_codes.h"
#include "shell/cfg_slots.h"
#include "shell/gui/frame_links.h"
#include "shell/gui/frame_lookup.h"
#include "shell/gui/frame_table.h"
#include "shell/key_value_text.h"
#include "shell/paths.h"
#include "text/gui/rich_edit_hooks.h"
#include "ui/dialog_run.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using lexmere::textgui::RichEdit;
using namespace lexmere::gui;

namespace {

constexpr const char* kBroken = "Broken link";
constexpr size_t kLookupPage = 4;  // "Lookup databases" of the configuration dialog

// The choices of the last applied dialog, lower-cased, for the program's life.
std::string& lastGlobal() {
  static std::string s;
  return s;
}
std::string& lastLocal() {
  static std::string s;
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

LxFrame* frameOfWidget(GtkWidget* w) {
  GtkWidget* top = w ? gtk_widget_get_toplevel(w) : nullptr;
  return top ? dynamic_cast<LxFrame*>(ui::Window::fromWidget(top)) : nullptr;
}

// The dialog as a window: the chooser's browse reports the record to it.
// The windows it opens (the chooser's browse, the list editors) are used
// while it is up: a window group of their own keeps them out of its modal
// grab, which would swallow their keys and clicks, until it closes.
class LinkWindow : public ui::Window {
 public:
  explicit LinkWindow(GtkWidget* dialog) : ui::Window("lxLinkDialog"), opened_(gtk_window_group_new()) {
    attach(dialog);
  }
  ~LinkWindow() override { g_object_unref(opened_); }
  void workWhileUp(GtkWidget* w) {
    if (w) gtk_window_group_add_window(opened_, GTK_WINDOW(gtk_widget_get_toplevel(w)));
  }
  // The dialog has closed: the windows still open join the others again.
  void releaseOpened() {
    GList* windows = gtk_window_group_list_windows(opened_);
    for (GList* l = windows; l; l = l->next) gtk_window_group_remove_window(opened_, GTK_WINDOW(l->data));
    g_list_free(windows);
  }
  // +1 with a record: the chooser's choice; without: a list editor applied.
  ui::Result handleMessage(unsigned msg, ui::WParam, ui::LParam l) override {
    if (msg != ui::appMessage(1)) return ui::kNotHandled;
    if (record && l > 0)
      gtk_entry_set_text(GTK_ENTRY(record), std::to_string(long(l)).c_str());
    else if (l == 0 && listsChanged)
      listsChanged();
    return 0;
  }
  GtkWidget* record = nullptr;
  std::function<void()> listsChanged;

 private:
  GtkWindowGroup* opened_;
};

struct Lists {
  std::vector<std::string> global, globalPaths, local, localPaths;
  std::vector<int> localNumbers;
};

Lists buildLists(LxFrame* frame, bool fieldEditor) {
  Lists l;
  l.global = global_link_list(shell::cfg_get_item(shell::CFG_LOOKUP).value_or(xb::Item()), &l.globalPaths);
  DbTable* t = frame ? tableOf(*frame) : nullptr;
  if (fieldEditor && t) {
    std::vector<std::pair<int, std::string>> rows;
    xb::Item entries = db::inf_get(db::inf_load(db::inf_path_for(t->file_name)), "lookup[]", false);
    for (const xb::Item& e : entries.elements()) {
      std::span<xb::Item> pair = e.elements();
      if (pair.size() >= 2 && pair[0].isNumeric() && pair[1].isString())
        rows.emplace_back(int(pair[0].asInt()), pair[1].asString());
    }
    l.local = local_link_list(t->file_name, rows, &l.localPaths, &l.localNumbers);
  }
  return l;
}

GtkWidget* comboWith(const std::vector<std::string>& entries) {
  GtkWidget* c = gtk_combo_box_text_new_with_entry();
  for (const std::string& e : entries) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), e.c_str());
  // Typing filters the list to the entries that hold the text.
  GtkEntryCompletion* completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, gtk_combo_box_get_model(GTK_COMBO_BOX(c)));
  gtk_entry_completion_set_text_column(completion, 0);
  gtk_entry_completion_set_match_func(
      completion,
      +[](GtkEntryCompletion* comp, const char* key, GtkTreeIter* it, gpointer) -> gboolean {
        gchar* text = nullptr;
        gtk_tree_model_get(gtk_entry_completion_get_model(comp), it, 0, &text, -1);
        bool hit = text && lower(text).find(lower(key)) != std::string::npos;
        g_free(text);
        return hit;
      },
      nullptr, nullptr);
  gtk_entry_set_completion(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(c))), completion);
  g_object_unref(completion);
  return c;
}

void refill(GtkWidget* c, const std::vector<std::string>& entries) {
  if (!c) return;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c));
  for (const std::string& e : entries) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), e.c_str());
}

std::string comboText(GtkWidget* c) {
  return c ? gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(c)))) : std::string();
}
void setComboText(GtkWidget* c, const std::string& s) {
  if (c) gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(c))), s.c_str());
}

// The entry of a list that equals the text (without regard to case).
int entryOf(const std::vector<std::string>& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (lower(list[i]) == lower(text)) return int(i);
  return -1;
}

// The table a local box names: its list entry's, else the text typed
// there (the part after "] " when it has an entry's number in front).
std::string localTable(const Lists& l, const std::string& text) {
  int m = entryOf(l.local, text);
  if (m >= 0) return l.localPaths[size_t(m)];
  size_t cut = text.find("] ");
  return !text.empty() && text[0] == '[' && cut != std::string::npos ? text.substr(cut + 2) : text;
}

// Opens the chosen entry's table for browsing; its Exit reports the record.
void chooseRecord(LxFrame* frame, LinkWindow& dialog, const Lists& l, GtkWidget* globalBox, GtkWidget* localBox) {
  std::string path;
  int g = entryOf(l.global, comboText(globalBox));
  if (g >= 0) {
    path = l.globalPaths[size_t(g)];
  } else {
    path = std::string(shell::trim_blanks(localTable(l, comboText(localBox))));
    if (path.empty()) return;
    // Local tables are named from the table's folder.
    DbTable* t = frame ? tableOf(*frame) : nullptr;
    if (t && path[0] != '/') path = t->directory + path;
    std::string existing;
    if (!shell::path_table_exists(path, &existing)) {
      ui::messageBox(path + " not found!", "Error", xb::Buttons::Ok, xb::Icon::Error);
      return;
    }
    path = existing;
  }
  if (path.empty()) return;
  LxFrame* opened = frameOpenFile(frame, path, MODE_BROWSE, 0, 0);
  if (!opened) return;
  if (GtkWidget* w = opened->widget()) {
    dialog.workWhileUp(w);
    gtk_window_present(GTK_WINDOW(w));
  }
  ui::send(opened, ui::kMsgAppPosted7, 0, reinterpret_cast<ui::LParam>(static_cast<ui::Window*>(&dialog)));
}

}  // namespace

void link_dialog(RichEdit& editor, bool existing, const std::string& after_x, long start, long end, long field) {
  auto keepEditor = editor.ref().lock();
  // While the dialog is up a refresh of the view leaves the editor the
  // link is written into open (the lists' editors change the table's .inf,
  // which refreshes the view).
  struct HeldOpen {
    std::shared_ptr<ui::Window> editor;
    explicit HeldOpen(std::shared_ptr<ui::Window> e) : editor(std::move(e)) { editor->setProp("dialog_open", 1); }
    ~HeldOpen() {
      if (!editor->destroyed()) editor->removeProp("dialog_open");
    }
  } heldOpen(keepEditor);
  LxFrame* frame = frameOfWidget(editor.widget());
  const bool fieldEditor = editor.hasProp("fno");
  Lists lists = buildLists(frame, fieldEditor);

  // Presets: the link being edited, else the remembered choices.
  std::string globalText, localText;
  long record = 0;
  if (existing) {
    LinkPreset p = link_preset(after_x, fieldEditor, int(lists.global.size()), lists.localNumbers);
    if (p.global) globalText = *p.global > 0 ? lists.global[size_t(*p.global - 1)] : kBroken;
    if (p.local) {
      auto it = std::find(lists.localNumbers.begin(), lists.localNumbers.end(), *p.local);
      localText = *p.local >= 0 && it != lists.localNumbers.end() ? lists.local[size_t(it - lists.localNumbers.begin())]
                                                                  : kBroken;
    }
    record = p.record;
  }
  if (!existing || (globalText.empty() && localText.empty())) {
    if (entryOf(lists.global, lastGlobal()) >= 0) globalText = lists.global[size_t(entryOf(lists.global, lastGlobal()))];
    if (entryOf(lists.local, lastLocal()) >= 0) localText = lists.local[size_t(entryOf(lists.local, lastLocal()))];
    if (!globalText.empty() && record == 0) record = frameRecordOfFile(globalText);
  }

  GtkWidget* d = gtk_dialog_new_with_buttons("Link", frame ? GTK_WINDOW(frame->widget()) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, "_OK", GTK_RESPONSE_OK, "_Cancel",
                                             GTK_RESPONSE_CANCEL, nullptr);
  auto window = ui::createWindow<LinkWindow>(d);
  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  gtk_box_set_spacing(GTK_BOX(box), 4);
  GtkWidget* apply = gtk_check_button_new_with_mnemonic(
      fieldEditor ? "_Apply link formatting (select ONE of the following options)" : "_Apply link formatting");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(apply), !existing);
  gtk_box_pack_start(GTK_BOX(box), apply, FALSE, FALSE, 0);
  std::vector<GtkWidget*> governed;
  auto labelled = [&](const char* text, GtkWidget* w) {
    GtkWidget* l = gtk_label_new_with_mnemonic(text);
    gtk_widget_set_halign(l, GTK_ALIGN_START);
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), w);
    gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    governed.push_back(w);
  };
  auto button = [&](const char* text, auto clicked) {
    GtkWidget* b = gtk_button_new_with_mnemonic(text);
    g_signal_connect_swapped(b, "clicked", G_CALLBACK(+clicked), window.get());
    gtk_box_pack_start(GTK_BOX(box), b, FALSE, FALSE, 0);
    governed.push_back(b);
  };
  GtkWidget* globalBox = comboWith(lists.global);
  setComboText(globalBox, globalText);
  labelled("_Global reference (file/field):", globalBox);
  // The list editors tell this dialog (+1) after each Apply.
  button("_Edit list of global reference databases...", [](LinkWindow* w) {
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(w->widget()));
    LxFrame* f = owner ? frameOfWidget(GTK_WIDGET(owner)) : nullptr;
    w->workWhileUp(cfgDialogShow(shell::configuration_dialog_model(), f, w->shared_from_this(), kLookupPage));
  });
  GtkWidget* localBox = nullptr;
  if (fieldEditor) {
    localBox = comboWith(lists.local);
    setComboText(localBox, localText);
    labelled("OR _Local reference (file):", localBox);
    button("E_dit list of local reference databases...", [](LinkWindow* w) {
      GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(w->widget()));
      if (LxFrame* f = owner ? frameOfWidget(GTK_WIDGET(owner)) : nullptr)
        w->workWhileUp(db_info_dialog(*f, 2, w->shared_from_this()));
    });
  }
  window->listsChanged = [&lists, frame, fieldEditor, globalBox, localBox] {
    lists = buildLists(frame, fieldEditor);
    refill(globalBox, lists.global);
    refill(localBox, lists.local);
  };
  GtkWidget* recordEntry = gtk_entry_new();
  if (record > 0) gtk_entry_set_text(GTK_ENTRY(recordEntry), std::to_string(record).c_str());
  window->record = recordEntry;
  labelled("_Record number for the reference (optional):", recordEntry);
  GtkWidget* choose = gtk_button_new_with_mnemonic("_Choose a record from the database...");
  gtk_box_pack_start(GTK_BOX(box), choose, FALSE, FALSE, 0);
  governed.push_back(choose);
  struct Chooser {
    LxFrame* frame;
    LinkWindow* dialog;
    Lists* lists;
    GtkWidget *global, *local;
  } chooser{frame, window.get(), &lists, globalBox, localBox};
  g_signal_connect(choose, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* c = static_cast<Chooser*>(p);
                     chooseRecord(c->frame, *c->dialog, *c->lists, c->global, c->local);
                   }), &chooser);
  auto sync = [](GtkToggleButton* b, gpointer p) {
    for (GtkWidget* w : *static_cast<std::vector<GtkWidget*>*>(p))
      gtk_widget_set_sensitive(w, gtk_toggle_button_get_active(b));
  };
  g_signal_connect(apply, "toggled", G_CALLBACK(+sync), &governed);
  sync(GTK_TOGGLE_BUTTON(apply), &governed);
  gtk_widget_show_all(d);

  // The dialog insists on a usable choice while Apply is set. OK without
  // Apply takes the codes off the link being edited.
  enum { Nothing, Write, Remove } outcome = Nothing;
  LinkChoice choice;
  for (;;) {
    if (ui::runDialog(GTK_DIALOG(d)) != GTK_RESPONSE_OK) break;
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(apply))) {
      if (existing) outcome = Remove;
      break;
    }
    int g = entryOf(lists.global, comboText(globalBox));
    int m = localBox ? entryOf(lists.local, comboText(localBox)) : -1;
    long rec = std::max(0L, std::strtol(gtk_entry_get_text(GTK_ENTRY(recordEntry)), nullptr, 10));
    bool usable = fieldEditor ? (g >= 0) != (m >= 0) : g >= 0;
    if (!usable) continue;
    choice = g >= 0 ? LinkChoice{true, g + 1, rec} : LinkChoice{false, lists.localNumbers[size_t(m)], rec};
    lastGlobal() = lower(comboText(globalBox));
    lastLocal() = lower(comboText(localBox));
    outcome = Write;
    break;
  }
  window->record = nullptr;
  window->listsChanged = nullptr;
  window->releaseOpened();
  window->destroy();
  if (keepEditor->destroyed() || outcome == Nothing) return;

  // Applying: the selection keeps its text; the old codes go, the whole
  // link (its head to its closing code) being replaced.
  editor.eventMaskPush();
  if (existing) {
    editor.setCaret(start);
    if (auto link = editor.linkRange()) std::tie(start, end) = *link;
  }
  editor.setSelection(start, end);
  std::string text = editor.rangeMarkup(start, end, "\n");
  if (existing) text = strip_link_codes(text);
  std::string replacement = outcome == Write ? link_code(choice, text) : text;
  const std::string before = editor.markup();
  const bool wasModified = editor.modified();
  editor.replaceRangeMarkup(replacement, start, end);
  editor.setModified(true);
  // A field that cannot hold the link refuses it ("too long") and keeps its
  // text: a link is never stored cut.
  if (field > 0 && !editor.validate()) {
    editor.setMarkup(before);
    editor.setSelection(start, end);
    editor.setModified(wasModified);
    editor.eventMaskPop();
    return;
  }
  editor.eventMaskPop();
  if (field > 0 && lexmere::textgui::reHooks().fieldEditCommit) lexmere::textgui::reHooks().fieldEditCommit(editor);
}

void installLinkDialog() {
  lexmere::textgui::reHooks().linkDialog = [](RichEdit& c, bool existing, const std::string& text, long start,
                                              long end, long fno) { link_dialog(c, existing, text, start, end, fno); };
  viewHooks().link_follow = [](LxFrame& frame, DbTable&, int field) { frameFollowLink(frame, std::string(), field); };
  setCommandHandler(2296, [](LxFrame& f, int, int) -> ui::Result {
    if (tableOf(f)) frameFollowLink(f, std::string(), db_view_current_field(f));
    return 0;
  });
}

}  // namespace lexmere::dbwin::gui
