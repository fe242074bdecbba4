// Clicks on links in the rich-edit controls. A plain left click places the
// caret as usual and, once it has, the link around the caret is looked up
// and its notice goes to the control's owner; a right click, or a left click
// with Alt alone, opens the link dialog on the link's inside instead. A
// click with Shift or Ctrl is an ordinary click.
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_impl.h"
#include "ui/keys.h"

namespace lexmere::textgui {

namespace {

// One-shot: the click is being handled and its follow-up is pending.
bool g_clickPending = false;

struct PendingClick {
  ui::WindowRef control;
  int button;
  unsigned mask;
};

// Delivers the notice of a link; true when the owner consumed the click.
bool deliverNotice(RichEdit& c, const re_link_notice& n) {
  if (c.onLink) return c.onLink(n);
  const ui::Result r = ui::send(c.owner(), kMsgReNotify, 0, reinterpret_cast<ui::LParam>(&n));
  return r != 0 && r != ui::kNotHandled;
}

// The follow-up of a click: the caret stands where the click put it.
void followClick(RichEdit& c, int button, unsigned mask) {
  auto keep = c.shared_from_this();
  c.freeze();
  c.eventMaskPush();
  const auto saved = c.selection();
  const auto link = c.linkRange();
  c.setSelection(saved.first, saved.second);
  c.eventMaskPop();
  c.thaw(false);
  if (!link || link->second <= link->first) return;
  const re_link_notice notice{&c, c.id(), kReLinkNotice, button, mask, link->first, link->second};
  const bool alt = mask == ui::kModAlt;
  if (button == 3 || alt) {
    c.setSelection(link->first + 1, link->second - 1);
    c.command(2316);
    if (!c.destroyed()) c.setCaret(link->second);
    return;
  }
  deliverNotice(c, notice);
  if (!c.destroyed()) c.setCaret(link->second);
}

gboolean onButtonPress(GtkWidget* w, GdkEventButton* e, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  if (e->type != GDK_BUTTON_PRESS || (e->button != 1 && e->button != 3)) return FALSE;
  if (!(c.eventMask() & RE_ENM_LINK) || (e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) return FALSE;
  if (g_clickPending) return FALSE;
  const unsigned mask = (e->state & GDK_MOD1_MASK) ? static_cast<unsigned>(ui::kModAlt) : static_cast<unsigned>(ui::kModNone);
  if (e->button == 3 || mask == ui::kModAlt) {
    // Not through the text view: it would open its menu or start a drag.
    int bx, by;
    gtk_text_view_window_to_buffer_coords(c.view(), GTK_TEXT_WINDOW_WIDGET, static_cast<int>(e->x), static_cast<int>(e->y),
                                          &bx, &by);
    GtkTextIter at;
    gtk_text_view_get_iter_at_location(c.view(), &at, bx, by);
    const long pos = gtk_text_iter_get_offset(&at);
    const auto saved = c.selection();
    c.setCaret(pos);
    if (!c.linkRange()) {
      c.setSelection(saved.first, saved.second);
      return FALSE;
    }
    if (!gtk_widget_has_focus(w)) gtk_widget_grab_focus(w);
    followClick(c, static_cast<int>(e->button), mask);
    return TRUE;
  }
  // The text view places the caret first; the link is looked up after it.
  g_clickPending = true;
  auto* pending = new PendingClick{c.ref(), static_cast<int>(e->button), mask};
  g_idle_add(
      [](gpointer p) -> gboolean {
        std::unique_ptr<PendingClick> click(static_cast<PendingClick*>(p));
        g_clickPending = false;
        auto w = click->control.lock();
        if (w && !w->destroyed()) followClick(static_cast<RichEdit&>(*w), click->button, click->mask);
        return G_SOURCE_REMOVE;
      },
      pending);
  return FALSE;
}

}  // namespace

void RichEdit::clickAt(int x, int y) {
  int bx, by;
  gtk_text_view_window_to_buffer_coords(view(), GTK_TEXT_WINDOW_WIDGET, x, y, &bx, &by);
  GtkTextIter at;
  gtk_text_view_get_iter_at_location(view(), &at, bx, by);
  setCaret(gtk_text_iter_get_offset(&at));
  if (eventMask() & RE_ENM_LINK) followClick(*this, 1, ui::kModNone);
}

void connectLinkSignals(RichEdit& c) { g_signal_connect(c.view(), "button-press-event", G_CALLBACK(onButtonPress), &c); }

}  // namespace lexmere::textgui
