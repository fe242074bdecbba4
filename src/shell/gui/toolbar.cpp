/*
 * Builds GTK tool bars from constant button tables and stacks them as bands in a rebar box. Each
 * Toolbar keeps its button table and the created tool items side by side, so an item is found
 * through the index of its command. A click sends the command through the Issue callback, which
 * the rebar passes to every tool bar it creates. The rebar owns the Toolbar objects of its bands
 * and deletes them when a band is removed or the rebar is destroyed.
 */
#include "shell/gui/toolbar.h"

#include "shell/gui/toolbar_images.h"

namespace lexmere::gui {

namespace {
// Only command 2259 gets a toggle button in the constructor, so only its state can be set by
// checkNumeric.
constexpr ToolButton kMainButtons[] = {
    {16, 2254, "Switch between GRAPHIC/TEXT modes"},
    {33, 2259, "Hide or show all numeric fields"},
    {17, 2256, "Zoom In"},
    {18, 2257, "Zoom Out"},
};
// An entry is a separator only when its command is 0, so the entry with image 0 and command 2409
// is an ordinary button.
constexpr ToolButton kDatabaseButtons[] = {
    {15, 2258, "Switch between EDIT/BROWSE modes"},
    {0, 0, nullptr},
    {14, 2270, "Print the current record"},
    {0, 0, nullptr},
    {12, 2411, "Go to the database top"},
    {0, 2409, "Go to the previous record"},
    {1, 2410, "Go to the next record"},
    {13, 2412, "Go to the database bottom"},
};
constexpr int kNumericCommand = 2259;
constexpr int kTextModeCommand = 2254;

// gtk_image_new_from_pixbuf takes its own reference, so the one returned by toolbarImage is
// dropped here.
GtkWidget* imageWidget(int index) {
  GdkPixbuf* p = toolbarImage(index);
  GtkWidget* w = gtk_image_new_from_pixbuf(p);
  if (p) g_object_unref(p);
  return w;
}
}  // namespace

std::span<const ToolButton> mainToolButtons() { return kMainButtons; }
std::span<const ToolButton> databaseToolButtons() { return kDatabaseButtons; }

Toolbar::Toolbar(std::span<const ToolButton> buttons, Issue issue) : buttons_(buttons), issue_(std::move(issue)) {
  bar_ = gtk_toolbar_new();
  gtk_toolbar_set_style(GTK_TOOLBAR(bar_), GTK_TOOLBAR_ICONS);
  gtk_toolbar_set_icon_size(GTK_TOOLBAR(bar_), GTK_ICON_SIZE_SMALL_TOOLBAR);
  for (const auto& b : buttons_) {
    GtkToolItem* item;
    if (b.separator()) {
      item = gtk_separator_tool_item_new();
    } else {
      item = b.command == kNumericCommand ? gtk_toggle_tool_button_new() : gtk_tool_button_new(nullptr, nullptr);
      gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(item), imageWidget(b.image));
      gtk_tool_item_set_tooltip_text(item, b.tooltip);
      g_object_set_data(G_OBJECT(item), "lx-command", GINT_TO_POINTER(b.command));
      // The command is read back from the item's data, so one plain function serves every button.
      g_signal_connect(item, "clicked", G_CALLBACK(+[](GtkToolButton* btn, gpointer self) {
                         auto* t = static_cast<Toolbar*>(self);
                         // The flag is set while checkNumeric changes the toggle state, so a
                         // clicked signal raised by that change issues no command.
                         if (t->settingState_) return;
                         t->issue_(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(btn), "lx-command")));
                       }),
                       this);
    }
    // Separators are stored in items_ as well, which keeps items_[i] aligned with buttons_[i] for
    // buttonFor.
    gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
    items_.push_back(item);
  }
  gtk_widget_show_all(bar_);
}

GtkToolItem* Toolbar::buttonFor(int command) const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].command == command) return items_[i];
  return nullptr;
}

void Toolbar::checkNumeric(bool on) {
  if (GtkToolItem* b = buttonFor(kNumericCommand)) {
    settingState_ = true;
    gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(b), on);
    settingState_ = false;
  }
}

void Toolbar::setTextModeImage(bool on) {
  if (GtkToolItem* b = buttonFor(kTextModeCommand)) {
    GtkWidget* img = imageWidget(on ? kTextModeImage : kGraphicModeImage);
    gtk_widget_show(img);
    gtk_tool_button_set_icon_widget(GTK_TOOL_BUTTON(b), img);
  }
}

void Toolbar::click(int command) {
  if (command != 0 && buttonFor(command)) issue_(command);
}

Rebar::Rebar(bool hidden, Toolbar::Issue issue) : hidden_(hidden), issue_(std::move(issue)) {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  // The rebar holds its own reference to the box and releases it in the destructor, so the box
  // stays alive whether or not a parent holds it.
  g_object_ref_sink(box_);
  addToolbar(mainToolButtons(), BAND_MAIN);
  // With no_show_all set, a later gtk_widget_show_all on the frame leaves a hidden rebar hidden.
  gtk_widget_set_no_show_all(box_, hidden_);
  if (!hidden_) gtk_widget_show(box_);
}

Rebar::~Rebar() {
  for (auto& b : bands_) delete b.toolbar;
  g_object_unref(box_);
}

Toolbar* Rebar::addToolbar(std::span<const ToolButton> buttons, int band) {
  auto* t = new Toolbar(buttons, issue_);
  gtk_box_pack_start(GTK_BOX(box_), t->widget(), FALSE, FALSE, 0);
  bands_.push_back({band, t->widget(), t});
  return t;
}

void Rebar::addBand(GtkWidget* w, int band) {
  gtk_box_pack_start(GTK_BOX(box_), w, FALSE, FALSE, 0);
  gtk_widget_show(w);
  bands_.push_back({band, w, nullptr});
}

// Only the first band with the id is removed, and an unknown id does nothing. For a band added
// with addBand the toolbar is null, and the delete does nothing.
void Rebar::removeBand(int band) {
  for (auto it = bands_.begin(); it != bands_.end(); ++it) {
    if (it->id != band) continue;
    gtk_widget_destroy(it->widget);
    delete it->toolbar;
    bands_.erase(it);
    return;
  }
}

bool Rebar::hasBand(int band) const {
  for (const auto& b : bands_)
    if (b.id == band) return true;
  return false;
}

Toolbar* Rebar::toolbar(int band) const {
  for (const auto& b : bands_)
    if (b.id == band) return b.toolbar;
  return nullptr;
}

}  // namespace lexmere::gui
