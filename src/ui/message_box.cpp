#include "ui/message_box.h"

#include <gtk/gtk.h>

#include <cstdarg>
#include <vector>

#include "ui/dialog_run.h"

namespace ui {

namespace {
std::function<std::string(std::string_view)> g_markupToUtf8;

std::string latin1ToUtf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct ButtonDef {
  const char* label;
  int answer;
};

std::vector<ButtonDef> buttonsOf(xb::Buttons b) {
  using namespace xb;
  switch (b) {
    case Buttons::Ok: return {{"_OK", ID_OK}};
    case Buttons::OkCancel: return {{"_OK", ID_OK}, {"_Cancel", ID_CANCEL}};
    case Buttons::AbortRetryIgnore: return {{"_Abort", ID_ABORT}, {"_Retry", ID_RETRY}, {"_Ignore", ID_IGNORE}};
    case Buttons::YesNoCancel: return {{"_Yes", ID_YES}, {"_No", ID_NO}, {"_Cancel", ID_CANCEL}};
    case Buttons::YesNo: return {{"_Yes", ID_YES}, {"_No", ID_NO}};
    case Buttons::RetryCancel: return {{"_Retry", ID_RETRY}, {"_Cancel", ID_CANCEL}};
  }
  return {{"_OK", ID_OK}};
}

// What closing the box without a button (Escape, the close box) answers:
// Cancel where there is one, otherwise the answer that changes nothing.
int closeAnswer(xb::Buttons b) {
  using namespace xb;
  switch (b) {
    case Buttons::Ok: return ID_OK;
    case Buttons::AbortRetryIgnore: return ID_ABORT;
    case Buttons::YesNo: return ID_NO;
    default: return ID_CANCEL;
  }
}

// Room the window manager takes beside a title: the window's icon and its
// three buttons.
constexpr int kTitleBarButtons = 96;

// A box is at least as wide as its title bar needs, so that a short answer
// ("9" in a box titled "Count result") does not cut its title off. The
// title is measured in the box's own font, a fifth wider for the bold face
// title bars commonly use.
void fitTitle(GtkWidget* box, const std::string& title) {
  PangoLayout* layout = gtk_widget_create_pango_layout(box, title.c_str());
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  gtk_window_set_default_size(GTK_WINDOW(box), width + width / 5 + kTitleBarButtons, -1);
}

GtkMessageType messageTypeOf(xb::Icon icon) {
  switch (icon) {
    case xb::Icon::Error: return GTK_MESSAGE_ERROR;
    case xb::Icon::Question: return GTK_MESSAGE_QUESTION;
    case xb::Icon::Warning: return GTK_MESSAGE_WARNING;
    case xb::Icon::Information: return GTK_MESSAGE_INFO;
    case xb::Icon::None: break;
  }
  return GTK_MESSAGE_OTHER;
}
}  // namespace

void setMarkupToUtf8(std::function<std::string(std::string_view)> f) { g_markupToUtf8 = std::move(f); }

std::string displayText(std::string_view text) {
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return std::string(text);
  return g_markupToUtf8 ? g_markupToUtf8(text) : latin1ToUtf8(text);
}

int messageBox(std::string_view text, std::string_view caption, xb::Buttons buttons, xb::Icon icon,
               int defaultAnswer) {
  std::string body = displayText(text), title = displayText(caption);
  GtkWidget* d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageTypeOf(icon), GTK_BUTTONS_NONE, "%s",
                                        body.c_str());
  gtk_window_set_title(GTK_WINDOW(d), title.c_str());
  fitTitle(d, title);
  gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);  // comes to the foreground
  auto defs = buttonsOf(buttons);
  for (const auto& b : defs) gtk_dialog_add_button(GTK_DIALOG(d), b.label, b.answer);
  int focused = defs.front().answer;
  for (const auto& b : defs)
    if (b.answer == defaultAnswer) focused = defaultAnswer;
  gtk_dialog_set_default_response(GTK_DIALOG(d), focused);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), focused)) gtk_widget_grab_focus(button);
  int r = runDialog(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  for (const auto& b : defs)
    if (b.answer == r) return r;
  return closeAnswer(buttons);
}

int messageBoxType(std::string_view text, std::string_view caption, unsigned type) {
  xb::BoxType t = xb::decodeBoxType(type);
  return messageBox(text, caption, t.buttons, t.icon, t.defaultAnswer);
}

void lxErrorMessage(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* text = g_strdup_vprintf(format, ap);
  va_end(ap);
  messageBox(text, kErrorCaption, xb::Buttons::Ok, xb::Icon::Error);
  g_free(text);
}

}  // namespace ui
