/*
 * Builds the variable parts of a frame's menus: the Window list, the recent files of the File
 * menu, the plug-in entries and the tool bar setting. collectMenuLists gathers the lists once from
 * the shell services and the configuration, and caches the history paths for recentPath.
 * rebuildFrameMenus compares each list with the frame's builtMenus and rebuilds only the parts
 * that differ, or all of them on the first build. The action numbers in the recent entries are
 * decoded by the command code, which maps them to modes and text kinds.
 */
#include "shell/gui/frame_menus.h"

#include "shell/gui/frame.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "text/text_document.h"

namespace lexmere::gui {

namespace {
std::vector<std::string>& cachedPaths() {
  // This cache is shared by all frames and replaced on each collectMenuLists call, so recent
  // identifiers refer to the latest list.
  static std::vector<std::string> p;
  return p;
}

// Removes the items of a popup from position `from` on.
void truncateMenu(MenuBar& bar, GtkMenuShell* menu, int from) {
  // The child list is a snapshot taken before any removal, so removing items does not disturb the
  // loop.
  GList* kids = gtk_container_get_children(GTK_CONTAINER(menu));
  int i = 0;
  for (GList* k = kids; k; k = k->next, ++i)
    if (i >= from) bar.remove(GTK_WIDGET(k->data));
  g_list_free(kids);
}
}  // namespace

std::vector<RecentItem> recentItemsFor(std::string_view path, bool isTable) {
  // The ways of opening that the editor would not overrule by the name.
  switch (text::text_kind_for_name(path, text::kKindDecide)) {
    case text::kKindRtf: return {{"&Open", 4}, {"&Remove file from history", 0}};
    case text::kKindWord: return {{"&Import", 10}, {"&Remove file from history", 0}};
    case text::kKindOpenDocument: return {{"&Import", 11}, {"&Remove file from history", 0}};
    default: break;
  }
  if (isTable) return {{"&Browse", 2}, {"&Edit", 1}, {"&Remove file from history", 0}};
  return {{"&Raw", 6}, {"&Formatted", 5}, {"&Remove file from history", 0}};
}

std::string recentCaption(int entry, std::string_view label) {
  std::string n = std::to_string(entry + 1);
  // Only the first nine entries get a mnemonic: entry 0 gives "&1 label", entry 9 gives "10
  // label".
  return (entry < 9 ? "&" + n : n) + " " + std::string(label);
}

std::string recentPath(int entry) {
  auto& p = cachedPaths();
  return entry >= 0 && size_t(entry) < p.size() ? p[entry] : std::string();
}

MenuLists collectMenuLists() {
  MenuLists l;
  auto& s = shellServices();
  std::string order = cfgText(SLOT_FILE_HISTORY_ORDER);
  if (s.historyMenuList) {
    l.historyPaths = s.historyMenuList(false, order);
    l.historyLabels = s.historyMenuList(true, order);
  }
  // The paths are trimmed to kRecentEntries and the labels resized to match, so the same index
  // names one entry in both lists.
  if (l.historyPaths.size() > size_t(kRecentEntries)) l.historyPaths.resize(kRecentEntries);
  l.historyLabels.resize(l.historyPaths.size());
  cachedPaths() = l.historyPaths;
  xb::Item plugins = cfgSlot(SLOT_PLUGINS);
  // A plug-in entry that is not an array, or is empty, gives an empty text.
  for (const xb::Item& e : plugins.elements()) l.pluginTexts.push_back(e.arrayLen() ? e.elements()[0].asString() : "");
  l.toolbarHidden = toolbarHiddenByConfig();
  return l;
}

void rebuildFrameMenus(LxFrame& frame, const MenuLists& lists) {
  MenuBar& bar = frame.menu();
  BuiltMenus& built = frame.builtMenus;

  // 1. The Window list: one item per frame (the first 64), its own checked.
  auto all = frames::all();
  std::vector<std::string> texts;
  int self = -1;
  for (size_t i = 0; i < frames::windowListLength(); ++i) {
    texts.push_back("&" + std::to_string(i + 1) + " " + all[i]->title());
    // self stays -1 when this frame is not among the listed ones, so no item is checked.
    if (all[i].get() == &frame) self = int(i);
  }
  if (!built.built || texts != built.windowTexts || self != built.windowSelf) {
    size_t old = built.windowTexts.size();
    // Items beyond the new list length are removed; existing ones are retitled only when their
    // text changed.
    for (size_t i = texts.size(); i < old; ++i)
      for (GtkWidget* w : bar.itemsFor(kWindowFirst + int(i))) bar.remove(w);
    for (size_t i = 0; i < texts.size(); ++i) {
      int id = kWindowFirst + int(i);
      if (i < old) {
        if (texts[i] != built.windowTexts[i])
          for (GtkWidget* w : bar.itemsFor(id)) MenuBar::setItemText(w, texts[i]);
      } else {
        gtk_widget_set_sensitive(bar.append(bar.popup(MENU_WINDOW), id, texts[i], true), TRUE);
      }
      bar.check(id, int(i) == self);
    }
    built.windowTexts = std::move(texts);
    built.windowSelf = self;
  }

  // 2. The recent files of the File menu.
  if (!built.built || lists.historyPaths != built.historyPaths || lists.historyLabels != built.historyLabels) {
    GtkMenuShell* fileMenu = bar.popup(MENU_FILE);
    // Everything from the history position on is removed, including the old "Clear file history"
    // item, before the list is rebuilt.
    truncateMenu(bar, fileMenu, kFileHistoryPosition);
    for (size_t e = 0; e < lists.historyPaths.size(); ++e) {
      const std::string& path = lists.historyPaths[e];
      GtkMenuShell* sub = bar.appendSubmenu(fileMenu, recentCaption(int(e), lists.historyLabels[e]));
      for (const RecentItem& it : recentItemsFor(path, isTableFile(path)))
        gtk_widget_set_sensitive(bar.append(sub, recentCommandId(int(e), it.action), it.text), TRUE);
    }
    if (!lists.historyPaths.empty()) bar.append(fileMenu, ID_CLEAR_HISTORY, "Clear file history");
    frameEnableCommand(frame, ID_CLEAR_HISTORY, !lists.historyPaths.empty());
    built.historyPaths = lists.historyPaths;
    built.historyLabels = lists.historyLabels;
  }

  // 3. The plug-in entries after "&Load...".
  GtkMenuShell* plugins = bar.pluginsMenu();
  if (plugins && (!built.built || lists.pluginTexts != built.pluginTexts)) {
    // The first item, "&Load...", is kept.
    truncateMenu(bar, plugins, 1);
    for (size_t n = 1; n <= lists.pluginTexts.size(); ++n) {
      int id = kPluginBase + int(n);
      bar.append(plugins, id, "&" + std::to_string(n) + " " + lists.pluginTexts[n - 1]);
      // Each plug-in identifier is enabled, since plug-in identifiers fall at or below
      // kAlwaysEnabledAbove.
      frameEnableCommand(frame, id, true);
    }
    built.pluginTexts = lists.pluginTexts;
  }
  // Set only after the first three sections, so a first call builds all of them.
  built.built = true;

  // 4. The tool bars, when the setting changed since they were built.
  if (lists.toolbarHidden != frame.toolbarHiddenBuiltWith) {
    bar.check(ID_HIDE_TOOLBAR, lists.toolbarHidden);
    frame.rebuildRebar(lists.toolbarHidden);
  }
}

}  // namespace lexmere::gui
