#include "ui/colors.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "runtime/core/memvar.h"

namespace ui {

namespace {
constexpr int kSlotGuiColors = 14;
constexpr int kSlotSysColors = 28;

const ColorRef kDefaults[kColorCount] = {8388608,  16777215, 8388608, 8421631, 8388608, 8454016, 8454143,
                                         8388608,  12648320, 8421504, 8421440, 0,       8421504, 16744576};

// The theme colour that stands for the system colour of each index, with
// a value to use when the theme does not name it.
struct ThemeColor {
  const char* name;
  ColorRef fallback;
};
const ThemeColor kThemeColors[kColorCount] = {
    {"theme_text_color", 0x000000},         // window text
    {"theme_base_color", 0xFFFFFF},         // window
    {"insensitive_fg_color", 0x808080},     // gray text
    {"borders", 0x404040},                  // 3-D dark shadow
    {"theme_base_color", 0xFFFFFF},         // window
    {"insensitive_fg_color", 0x808080},     // gray text
    {"borders", 0xB4B4B4},                  // active border
    {"theme_text_color", 0x000000},         // window text
    {"borders", 0x404040},                  // 3-D dark shadow
    {"unfocused_borders", 0x808080},        // button shadow
    {"unfocused_borders", 0x808080},        // button shadow
    {"theme_text_color", 0x000000},         // window text
    {"theme_bg_color", 0xF0F0F0},           // button face
    {"theme_selected_bg_color", 0xD77800},  // highlight
};

GtkCssProvider* g_provider = nullptr;
std::string g_css;

const xb::Item* cfgSlot(int n) {
  xb::MemvarObj* cfg = xb::memvar::find("CFG");
  if (!cfg || !cfg->value.isArray() || size_t(n) > cfg->value.arrayLen()) return nullptr;
  return &cfg->value.elements()[n - 1];
}

bool systemColorsOn() {
  const xb::Item* s = cfgSlot(kSlotSysColors);
  return !s || !s->isLogical() || s->asLogical();
}

ColorRef themeColor(int index) {
  const ThemeColor& t = kThemeColors[index - 1];
  GtkWidget* probe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkRGBA rgba;
  ColorRef c = t.fallback;
  if (gtk_style_context_lookup_color(gtk_widget_get_style_context(probe), t.name, &rgba)) c = colorOfRgba(rgba);
  gtk_widget_destroy(probe);
  return c;
}
}  // namespace

ColorRef defaultGuiColor(int index) { return index >= 1 && index <= kColorCount ? kDefaults[index - 1] : 0; }

ColorRef guiColor(int index) {
  if (index < 1 || index > kColorCount) return 0;
  if (systemColorsOn()) return themeColor(index);
  const xb::Item* colors = cfgSlot(kSlotGuiColors);
  if (colors && colors->isArray() && size_t(index) <= colors->arrayLen()) {
    const xb::Item& v = colors->elements()[index - 1];
    if (v.isNumeric()) return ColorRef(v.asInt()) & 0xFFFFFF;
  }
  return kDefaults[index - 1];
}

ColorRef colorOfRgba(const GdkRGBA& c) {
  auto ch = [](double v) { return ColorRef(v * 255.0 + 0.5) & 0xFF; };
  return ch(c.red) | ch(c.green) << 8 | ch(c.blue) << 16;
}

GdkRGBA guiColorRgba(int index) {
  ColorRef c = guiColor(index);
  return GdkRGBA{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0};
}

ColorRef colorLighten(ColorRef c) {
  ColorRef out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((c >> shift) & 0xFF) + 255) / 2) << shift;
  return out;
}

std::string cssColor(ColorRef c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

void applyColors() {
  std::string css = "#Lexmere { background-color: " + cssColor(guiColor(11)) + "; }\n";
  if (!systemColorsOn()) {
    // The configured text colour stands for the window-text colour of the
    // program's own windows.
    css += "#Lexmere textview text, #Lexmere treeview, #Lexmere entry { color: " + cssColor(guiColor(1)) +
           "; }\n";
    // The menu bar keeps the desktop's colours: on the configured window
    // colour its titles could not be read (blue on blue).
    css += "#Lexmere menubar { background-color: @theme_bg_color; }\n"
           "#Lexmere menubar > menuitem { color: @theme_fg_color; }\n";
  }
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  if (!g_provider) {
    g_provider = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gtk_css_provider_load_from_data(g_provider, css.c_str(), -1, nullptr);
  g_css = css;
}

void restoreColors() {
  if (!g_provider) return;
  if (GdkScreen* screen = gdk_screen_get_default())
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_provider));
  g_object_unref(g_provider);
  g_provider = nullptr;
  g_css.clear();
}

std::string appliedColorCss() { return g_css; }

}  // namespace ui
