/*
 * Keeps the frame table as weak references in creation order, plus weak references to the active
 * and current frames, so the table never keeps a frame object alive. Every lookup locks the
 * references again. active() and current() skip frames that report destroyed, and fall back from
 * current to active to the first live frame. remove() picks a new active frame only when the
 * removed frame is destroyed, points current at active when the removed frame was current, and
 * then rebuilds the menus of every live frame.
 */
#include "shell/gui/frame_table.h"

#include <algorithm>

#include "shell/gui/frame_menus.h"

namespace lexmere::gui::frames {

namespace {
// A single static instance, reached through table() and created on first use, holds all of the
// table's shared state.
struct Table {
  std::vector<std::weak_ptr<LxFrame>> frames;
  std::weak_ptr<LxFrame> active;
  std::weak_ptr<LxFrame> current;
};
Table& table() {
  static Table t;
  return t;
}

// Answers a strong reference only when the frame object still exists and does not report
// destroyed; otherwise nullptr.
FramePtr lockAlive(const std::weak_ptr<LxFrame>& w) {
  FramePtr p = w.lock();
  return p && !p->destroyed() ? p : nullptr;
}
}  // namespace

size_t count() { return table().frames.size(); }
size_t windowListLength() { return std::min(count(), kWindowListMax); }

// An expired entry fails to lock, so an index inside the range can still answer nullptr.
LxFrame* at(size_t i) { return i < count() ? table().frames[i].lock().get() : nullptr; }

// Scans linearly. A nullptr argument matches the first expired entry, because an expired lock also
// gives nullptr.
int indexOf(const LxFrame* f) {
  auto& fr = table().frames;
  for (size_t i = 0; i < fr.size(); ++i)
    if (fr[i].lock().get() == f) return int(i);
  return -1;
}

std::vector<FramePtr> all() {
  std::vector<FramePtr> out;
  for (auto& w : table().frames)
    if (auto p = w.lock()) out.push_back(p);
  return out;
}

// The limit counts expired entries too, until remove() erases them.
bool add(const FramePtr& f) {
  if (count() >= kMaxFrames) return false;
  table().frames.push_back(f);
  return true;
}

bool remove(LxFrame* f) {
  auto& t = table();
  int i = indexOf(f);
  if (i < 0) return false;
  t.frames.erase(t.frames.begin() + i);
  // A removed active frame that is not yet destroyed stays active. Once it is destroyed, the first
  // live frame left in the table takes its place, or none does.
  if (t.active.lock().get() == f && f->destroyed()) {
    t.active.reset();
    for (auto& w : t.frames)
      if (lockAlive(w)) {
        t.active = w;
        break;
      }
  }
  // Current follows active, which by now may be the replacement frame or empty.
  if (t.current.lock().get() == f) t.current = t.active;
  rebuildMenus();
  return true;
}

LxFrame* active() {
  if (auto a = lockAlive(table().active)) return a.get();
  // The active frame's window is gone and no other was activated yet: the
  // first frame still open stands in.
  for (auto& w : table().frames)
    if (auto p = lockAlive(w)) return p.get();
  return nullptr;
}

void setActive(LxFrame* f) {
  int i = indexOf(f);
  if (i >= 0) table().active = table().frames[i];
}

LxFrame* current() {
  if (auto c = lockAlive(table().current)) return c.get();
  return active();
}

void setCurrent(LxFrame* f) {
  int i = indexOf(f);
  if (i >= 0) table().current = table().frames[i];
}

// Walks up the widget parents, checking the class name of each wrapping ui::Window, until it finds
// a frame or the chain ends.
LxFrame* windowOf(GtkWidget* w) {
  for (ui::Window* win = ui::Window::fromWidget(w); win;) {
    if (win->className() == kFrameClass) return static_cast<LxFrame*>(win);
    GtkWidget* parent = win->widget() ? gtk_widget_get_parent(win->widget()) : nullptr;
    win = parent ? ui::Window::fromWidget(parent) : nullptr;
  }
  return active();
}

void broadcast(unsigned msg, ui::WParam w, ui::LParam l) {
  for (auto& f : all()) ui::send(f->view, msg, w, l);
}

void rebuildMenus() {
  MenuLists lists = collectMenuLists();
  for (auto& f : all())
    if (!f->destroyed()) rebuildFrameMenus(*f, lists);
}

}  // namespace lexmere::gui::frames
