/*
 * Shows the modal About dialog and, while it is open, fetches the update server's version file
 * with GIO and appends the answer as a label. aboutBoxShow creates the dialog and a cancellable,
 * then starts the check. After the modal loop ends it cancels the check and destroys the dialog.
 * The check's completion may arrive later. It writes into the dialog only if a weak pointer still
 * holds the dialog and the load was not cancelled, and it always frees its own state. g_pending
 * counts checks in flight. Link clicks in an answer go through aboutLinkActivate, which opens only
 * the address that answer offered.
 */
#include "shell/gui/about_box.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "shell/gui/command_ids.h"
#include "shell/gui/view_links.h"
#include "shell/startup.h"
#include "shell/update_check.h"
#include "ui/dialog_run.h"

namespace lexmere::gui {

namespace {

// Window title, second paragraph and notice lines of the dialog's markup; they are inserted into
// markup without escaping.
constexpr const char* kTitle = "About Lexmere...";
constexpr const char* kPurpose = "Computerized system for multilingual database processing";
constexpr const char* kNotice =
    "Lexmere for Linux, built on GTK 3.\n"
    "This program comes with ABSOLUTELY NO WARRANTY.";
// Vertical padding, in pixels, around each answer label in the message area.
constexpr int kLabelPadding = 20;

// Checks started but not yet completed: raised just before the async load starts and lowered at
// the top of its completion.
int g_pending = 0;

// The opener lives in a function-local static, so setAboutLinkOpener can replace it before first
// use. The default asks the desktop's default handler and reports whether the launch succeeded.
std::function<bool(const std::string&)>& linkOpener() {
  static std::function<bool(const std::string&)> opener = [](const std::string& uri) {
    return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr) != FALSE;
  };
  return opener;
}

// One update check: the dialog (a weak pointer, cleared when the dialog is
// destroyed) and the load's cancellable. Freed by the completion, which
// GIO calls exactly once, cancelled or not.
struct UpdateCheck {
  GtkWidget* dialog = nullptr;
  GCancellable* cancel = nullptr;
};

// The offered address stored with the label is compared with the clicked one inside
// aboutLinkActivate; returning TRUE means GTK opens no other link itself.
gboolean onActivateLink(GtkLabel*, gchar* uri, gpointer offered) {
  aboutLinkActivate(uri, static_cast<const char*>(offered));
  return TRUE;  // handled: GTK opens nothing itself
}

// The copy of the offered address is owned by the label's object data and freed with the label, so
// the pointer given to the signal handler is valid for as long as the label can emit the signal.
// With no offered address, links stay unhandled here.
void addAnswer(GtkWidget* dialog, const std::string& markup, const std::string& offered) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
  if (!offered.empty()) {
    gchar* copy = g_strdup(offered.c_str());
    g_object_set_data_full(G_OBJECT(label), "lx-offered-uri", copy, g_free);
    g_signal_connect(label, "activate-link", G_CALLBACK(onActivateLink), copy);
  }
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, kLabelPadding);
  gtk_widget_show(label);
}

// Runs once per started check. The counter is lowered first, so a cancelled or failed check also
// counts as arrived.
void updateCheckDone(GObject* file, GAsyncResult* result, gpointer data) {
  auto* check = static_cast<UpdateCheck*>(data);
  --g_pending;
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  gboolean ok = g_file_load_contents_finish(G_FILE(file), result, &contents, &length, nullptr, &error);
  // The dialog pointer is nulled by the weak pointer when the dialog is destroyed; the cancelled
  // test covers the moment between cancelling and destroying.
  if (check->dialog && !g_cancellable_is_cancelled(check->cancel)) {
    if (ok) {
      shell::UpdateAnswer answer = shell::update_answer(std::string_view(contents, length));
      addAnswer(check->dialog, answer.markup, answer.offeredUri);
    } else {
      addAnswer(check->dialog, shell::update_failure_markup(error ? error->message : "unknown error"), "");
    }
  }
  g_free(contents);
  if (error) g_error_free(error);
  // The weak pointer is removed only while the dialog still exists; once the dialog is gone
  // GObject has already dropped it and nulled the field.
  if (check->dialog) g_object_remove_weak_pointer(G_OBJECT(check->dialog), reinterpret_cast<gpointer*>(&check->dialog));
  g_object_unref(check->cancel);
  delete check;
}

// Without a configured server URI, the failure text is shown at once and no check is counted.
void startUpdateCheck(GtkWidget* dialog, GCancellable* cancel) {
  std::string uri = shell::update_version_file_uri();
  if (uri.empty()) {
    addAnswer(dialog, shell::update_failure_markup("no update server is set in this build"), "");
    return;
  }
  // The check takes its own reference to the cancellable, because aboutBoxShow drops its reference
  // as soon as the modal loop ends, possibly before the completion runs.
  auto* check = new UpdateCheck{dialog, G_CANCELLABLE(g_object_ref(cancel))};
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&check->dialog));
  GFile* file = g_file_new_for_uri(uri.c_str());
  ++g_pending;
  g_file_load_contents_async(file, cancel, updateCheckDone, check);
  // Only this function's reference to the file object is released here.
  g_object_unref(file);
}

}  // namespace

// Only an exact match with the address the answer offered is opened. An empty offer or any other
// link (for example a different address in the same markup) returns false without calling the
// opener.
bool aboutLinkActivate(const std::string& uri, const std::string& offered) {
  if (offered.empty() || uri != offered) return false;
  return linkOpener()(uri);
}

void setAboutLinkOpener(std::function<bool(const std::string&)> opener) { linkOpener() = std::move(opener); }

int aboutChecksPending() { return g_pending; }

// The banner is escaped because it goes into Pango markup; the purpose and notice lines are
// inserted as they stand.
void aboutBoxShow() {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, nullptr);
  gchar* banner = g_markup_escape_text(shell::kBanner, -1);
  std::string markup = std::string("<b>") + banner + "</b>\n\n" + kPurpose + "\n\n" + kNotice;
  g_free(banner);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kTitle);
  GCancellable* cancel = g_cancellable_new();
  gtk_widget_show(dialog);
  // The check starts after the dialog is shown, so an immediate failure answer is added to a
  // visible dialog.
  startUpdateCheck(dialog, cancel);
  ui::runDialog(GTK_DIALOG(dialog));
  // Cancelling before destroying makes the completion skip the dialog even if it runs before the
  // weak pointer has been cleared.
  g_cancellable_cancel(cancel);
  g_object_unref(cancel);
  gtk_widget_destroy(dialog);
}

void installAboutCommand() {
  setCommandHandler(ID_ABOUT, [](LxFrame&, int, int) -> ui::Result {
    aboutBoxShow();
    return 0;
  });
}

}  // namespace lexmere::gui
