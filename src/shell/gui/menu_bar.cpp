/*
 * Builds a GTK menu bar from the main menu table. Each item is a box of mnemonic labels, with its
 * identifier and text stored on the widget. A multimap from identifier to items lets enable, check
 * and text changes reach every item that shares an identifier. Items start insensitive. Context
 * menus are separate copies whose activation calls the given issue callback with the stored
 * identifier, without going through the bar. Items added later with append join the same map, and
 * remove or forget takes them out of it, so that no identifier keeps pointing at a destroyed
 * widget.
 */
#include "shell/gui/menu_bar.h"

#include "shell/gui/menu_table.h"

namespace lexmere::gui {

namespace {
// Keys for each item's GObject data: the identifier (0 for submenu owners) and the original text.
constexpr const char* kIdKey = "lx-id";
constexpr const char* kTextKey = "lx-text";
}  // namespace

// Turns the '&' access-key notation into GTK's '_': "&&" becomes a literal '&', and a literal '_'
// is doubled so GTK does not read it as a mnemonic. Example: "Save &As_x" becomes "Save _As__x".
std::string mnemonicOf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// The inverse of mnemonicOf: "__" gives '_', a single '_' gives '&', and '&' is doubled, so
// accessTextOf(mnemonicOf(t)) gives back t.
std::string accessTextOf(std::string_view m) {
  std::string out;
  for (size_t i = 0; i < m.size(); ++i) {
    char c = m[i];
    if (c == '_') {
      if (i + 1 < m.size() && m[i + 1] == '_') {
        out += '_';
        ++i;
      } else {
        out += '&';
      }
    } else if (c == '&') {
      out += "&&";
    } else {
      out += c;
    }
  }
  return out;
}

GtkWidget* MenuBar::makeItem(int id, std::string_view text, bool checkable) {
  GtkWidget* item = checkable ? gtk_check_menu_item_new() : gtk_menu_item_new();
  std::string_view label = text, hint;
  // The text after the first tab is the key hint, packed at the far end and dimmed. Example:
  // "Cut\t^&X" gives the label "Cut" and the hint "^&X".
  if (size_t tab = text.find('\t'); tab != std::string_view::npos) {
    label = text.substr(0, tab);
    hint = text.substr(tab + 1);
  }
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
  GtkWidget* l = gtk_label_new_with_mnemonic(mnemonicOf(label).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), item);
  gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
  if (!hint.empty()) {
    // The key hint may hold the access key too ("Cut\t^&X, Shift-Del").
    GtkWidget* h = gtk_label_new_with_mnemonic(mnemonicOf(hint).c_str());
    gtk_label_set_mnemonic_widget(GTK_LABEL(h), item);
    gtk_style_context_add_class(gtk_widget_get_style_context(h), "dim-label");
    gtk_box_pack_end(GTK_BOX(box), h, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(item), box);
  // The full text, tab and hint included, stays with the item and is freed together with it.
  g_object_set_data_full(G_OBJECT(item), kTextKey, g_strndup(text.data(), text.size()), g_free);
  g_object_set_data(G_OBJECT(item), kIdKey, GINT_TO_POINTER(id));
  if (id != 0) {
    // The multimap allows several items per identifier. Every item registered here also forwards
    // its activation to issue_.
    byId_.emplace(id, item);
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer self) {
                       // Submenu owners also emit "activate"; they carry no identifier.
                       int cmd = itemId(GTK_WIDGET(mi));
                       if (cmd != 0) static_cast<MenuBar*>(self)->issue_(cmd);
                     }),
                     this);
  }
  gtk_widget_show_all(item);
  return item;
}

MenuBar::MenuBar(Issue issue) : issue_(std::move(issue)) {
  bar_ = gtk_menu_bar_new();
  // A stack of open shells: each Popup entry pushes its submenu and each End pops it, so the
  // table's nesting becomes the menu tree.
  std::vector<GtkMenuShell*> stack = {GTK_MENU_SHELL(bar_)};
  for (const MenuEntry& e : mainMenuTable()) {
    GtkMenuShell* current = stack.back();
    switch (e.kind) {
      case MenuKind::Popup: {
        GtkWidget* owner = makeItem(0, e.text, false);
        GtkWidget* sub = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(owner), sub);
        gtk_menu_shell_append(current, owner);
        // Only popups placed directly on the bar are recorded; these are the positions that
        // topItem and popup use.
        if (stack.size() == 1) tops_.push_back(owner);
        // A submenu nested directly in the top-level menu at MENU_ASSIST becomes the plug-ins
        // menu. When there are several, the last one is kept.
        if (stack.size() == 2 && tops_.size() == MENU_ASSIST + 1) plugins_ = GTK_MENU_SHELL(sub);
        stack.push_back(GTK_MENU_SHELL(sub));
        break;
      }
      case MenuKind::End: stack.pop_back(); break;
      case MenuKind::Separator: {
        GtkWidget* sep = gtk_separator_menu_item_new();
        gtk_widget_show(sep);
        gtk_menu_shell_append(current, sep);
        break;
      }
      case MenuKind::Item:
      case MenuKind::CheckItem: {
        GtkWidget* item = makeItem(e.id, e.text, e.kind == MenuKind::CheckItem);
        gtk_widget_set_sensitive(item, FALSE);  // the frame enables what it offers
        gtk_menu_shell_append(current, item);
        break;
      }
    }
  }
  gtk_widget_show_all(bar_);
}

// A position out of range gives nullptr, which popup, enableTop and appendPopupCopy pass on or
// ignore.
GtkWidget* MenuBar::topItem(int pos) const { return pos >= 0 && size_t(pos) < tops_.size() ? tops_[pos] : nullptr; }

GtkMenuShell* MenuBar::popup(int pos) const {
  GtkWidget* top = topItem(pos);
  return top ? GTK_MENU_SHELL(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top))) : nullptr;
}

GtkMenuShell* MenuBar::pluginsMenu() const { return plugins_; }

std::vector<GtkWidget*> MenuBar::itemsFor(int id) const {
  std::vector<GtkWidget*> out;
  auto [a, b] = byId_.equal_range(id);
  for (auto it = a; it != b; ++it) out.push_back(it->second);
  return out;
}

void MenuBar::enable(int id, bool on) {
  for (GtkWidget* w : itemsFor(id)) gtk_widget_set_sensitive(w, on);
}

bool MenuBar::enabled(int id) const {
  auto items = itemsFor(id);
  // The first item decides. An unknown identifier reads as disabled.
  return !items.empty() && gtk_widget_get_sensitive(items.front());
}

void MenuBar::check(int id, bool on) {
  for (GtkWidget* w : itemsFor(id)) {
    if (!GTK_IS_CHECK_MENU_ITEM(w)) continue;
    // Setting the state must not issue the command again.
    g_signal_handlers_block_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), on);
    g_signal_handlers_unblock_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  }
}

// The first check item with the identifier answers; false when there is none.
bool MenuBar::checked(int id) const {
  for (GtkWidget* w : itemsFor(id))
    if (GTK_IS_CHECK_MENU_ITEM(w)) return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w));
  return false;
}

void MenuBar::enableTop(int pos, bool on) {
  if (GtkWidget* t = topItem(pos)) gtk_widget_set_sensitive(t, on);
}

// The first label gives the text, and a second label, if any, is appended after a tab. Each is
// converted back to '&' notation, so the result has the same form as makeItem's text.
std::string MenuBar::itemText(GtkWidget* item) {
  // Read back from the labels the user sees.
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(item));
  if (!box || !GTK_IS_BOX(box)) return {};
  GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
  std::string text;
  int n = 0;
  for (GList* k = kids; k; k = k->next, ++n) {
    if (n == 1) text += '\t';
    text += accessTextOf(gtk_label_get_label(GTK_LABEL(k->data)));
  }
  g_list_free(kids);
  return text;
}

void MenuBar::setItemText(GtkWidget* item, std::string_view text) {
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(item));
  if (!box || !GTK_IS_BOX(box)) return;
  GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
  // Only the first label changes and any hint label stays as it was, while the stored text is
  // replaced whole.
  if (kids) gtk_label_set_text_with_mnemonic(GTK_LABEL(kids->data), mnemonicOf(text).c_str());
  g_list_free(kids);
  g_object_set_data_full(G_OBJECT(item), "lx-text", g_strndup(text.data(), text.size()), g_free);
}

// An item without stored data gives 0, the same as a submenu owner.
int MenuBar::itemId(GtkWidget* item) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kIdKey)); }

GtkWidget* MenuBar::append(GtkMenuShell* menu, int id, std::string_view text, bool checkable) {
  GtkWidget* item = makeItem(id, text, checkable);
  gtk_menu_shell_append(menu, item);
  return item;
}

GtkMenuShell* MenuBar::appendSubmenu(GtkMenuShell* menu, std::string_view text) {
  // Submenu owners get identifier 0, so activating one issues nothing.
  GtkWidget* owner = makeItem(0, text, false);
  GtkWidget* sub = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(owner), sub);
  gtk_menu_shell_append(menu, owner);
  gtk_widget_show_all(owner);
  return GTK_MENU_SHELL(sub);
}

namespace {
// The command of a copied item and where it goes.
struct CopiedCommand {
  MenuBar::Issue issue;
  int id;
};

// Makes the copied item issue `id` through `issue`.
void connectCopy(GtkWidget* copy, const MenuBar::Issue& issue, int id) {
  g_signal_connect_data(copy, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer p) {
                          auto* d = static_cast<CopiedCommand*>(p);
                          d->issue(d->id);
                        }),
                        new CopiedCommand{issue, id},
                        [](gpointer p, GClosure*) { delete static_cast<CopiedCommand*>(p); }, GConnectFlags(0));
}

// Rebuilds a shell recursively as plain widgets. Labels come from the visible text before its tab,
// so hints are dropped. Check state and sensitivity are copied once. Only leaves with a non-zero
// identifier are connected. The copies are not in byId_, so later enable or check calls do not
// reach them.
void copyShell(GtkMenuShell* from, GtkMenuShell* to, const MenuBar::Issue& issue) {
  GList* kids = gtk_container_get_children(GTK_CONTAINER(from));
  for (GList* k = kids; k; k = k->next) {
    GtkWidget* w = GTK_WIDGET(k->data);
    GtkWidget* copy;
    if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
      copy = gtk_separator_menu_item_new();
    } else {
      std::string text = MenuBar::itemText(w);
      copy = GTK_IS_CHECK_MENU_ITEM(w) ? gtk_check_menu_item_new_with_mnemonic(mnemonicOf(text.substr(0, text.find('\t'))).c_str())
                                       : gtk_menu_item_new_with_mnemonic(mnemonicOf(text.substr(0, text.find('\t'))).c_str());
      if (GTK_IS_CHECK_MENU_ITEM(w))
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(copy), gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w)));
      gtk_widget_set_sensitive(copy, gtk_widget_get_sensitive(w));
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) {
        GtkWidget* subCopy = gtk_menu_new();
        copyShell(GTK_MENU_SHELL(sub), GTK_MENU_SHELL(subCopy), issue);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(copy), subCopy);
      } else if (int id = MenuBar::itemId(w)) {
        connectCopy(copy, issue, id);
      }
    }
    gtk_menu_shell_append(to, copy);
  }
  g_list_free(kids);
}
}  // namespace

void MenuBar::appendPopupCopy(GtkMenuShell* menu, int pos, Issue issue) const {
  GtkWidget* top = topItem(pos);
  GtkMenuShell* popupShell = popup(pos);
  if (!top || !popupShell) return;
  std::string text = itemText(top);
  // The owner gets the top item's full text.
  GtkWidget* owner = gtk_menu_item_new_with_mnemonic(mnemonicOf(text).c_str());
  gtk_widget_set_sensitive(owner, gtk_widget_get_sensitive(top));
  GtkWidget* sub = gtk_menu_new();
  copyShell(popupShell, GTK_MENU_SHELL(sub), issue);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(owner), sub);
  gtk_menu_shell_append(menu, owner);
  gtk_widget_show_all(owner);
}

void MenuBar::appendCommandCopy(GtkMenuShell* menu, int id, std::string_view text, Issue issue) const {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonicOf(std::string(text)).c_str());
  // Sensitivity is taken from the bar when the item is made. An identifier the bar lacks gives a
  // disabled item.
  gtk_widget_set_sensitive(item, enabled(id));
  connectCopy(item, issue, id);
  gtk_menu_shell_append(menu, item);
  gtk_widget_show(item);
}

// Removes every map entry that points at the item, then recurses into the children of its submenu,
// so a whole subtree leaves the map.
void MenuBar::forget(GtkWidget* item) {
  for (auto it = byId_.begin(); it != byId_.end();) {
    if (it->second == item)
      it = byId_.erase(it);
    else
      ++it;
  }
  if (GTK_IS_MENU_ITEM(item)) {
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
      GList* kids = gtk_container_get_children(GTK_CONTAINER(sub));
      for (GList* k = kids; k; k = k->next) forget(GTK_WIDGET(k->data));
      g_list_free(kids);
    }
  }
}

void MenuBar::remove(GtkWidget* item) {
  // The map entries go before the widget, so no identifier is left pointing at a destroyed item.
  forget(item);
  gtk_widget_destroy(item);
}

}  // namespace lexmere::gui
