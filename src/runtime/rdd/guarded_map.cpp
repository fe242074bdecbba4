#include "runtime/rdd/guarded_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace xb::rdd {

// The handler finds a faulting address among the slots of the maps in use;
// a map that finds no free slot is not made (its file is read by calls).
struct GuardedMap::Slot {
  std::atomic<bool> taken{false};
  std::atomic<uintptr_t> begin{0};  // 0: no map
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};

namespace {

constexpr size_t kSlots = 4096;
GuardedMap::Slot g_slots[kSlots];
std::atomic<size_t> g_slotsUsed{0};  // no slot at or past this index was ever taken
uintptr_t g_pageSize = 4096;
struct sigaction g_previous;

// A fault the guarded maps do not explain gets what it would have got
// without them.
void passOn(int sig, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
    return;
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, nullptr);
  // A fault comes back when the faulting instruction runs again; a signal
  // sent by another process has to be raised anew.
  if (info->si_code <= 0) raise(sig);
}

void onBusError(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
  const size_t used = info->si_code > 0 ? g_slotsUsed.load(std::memory_order_acquire) : 0;
  for (size_t i = 0; i < used; ++i) {
    GuardedMap::Slot& s = g_slots[i];
    const uintptr_t begin = s.begin.load(std::memory_order_acquire);
    if (begin == 0 || addr < begin || addr >= s.end.load(std::memory_order_acquire)) continue;
    void* page = reinterpret_cast<void*>(addr & ~(g_pageSize - 1));
    if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
    s.faulted.store(true, std::memory_order_relaxed);
    errno = savedErrno;
    return;
  }
  errno = savedErrno;
  passOn(sig, info, context);
}

void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
  });
}

GuardedMap::Slot* takeSlot() {
  for (size_t i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!g_slots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
    size_t used = g_slotsUsed.load(std::memory_order_relaxed);
    while (used < i + 1 && !g_slotsUsed.compare_exchange_weak(used, i + 1, std::memory_order_acq_rel)) {
    }
    return &g_slots[i];
  }
  return nullptr;
}

}  // namespace

bool GuardedMap::map(int fd, uint64_t length) {
  release();
  if (length == 0) return false;
  installHandler();
  Slot* slot = takeSlot();
  if (!slot) return false;
  void* m = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    slot->taken.store(false, std::memory_order_release);
    return false;
  }
  base_ = static_cast<const char*>(m);
  length_ = length;
  slot_ = slot;
  slot->faulted.store(false, std::memory_order_relaxed);
  slot->end.store(reinterpret_cast<uintptr_t>(base_) + length, std::memory_order_release);
  slot->begin.store(reinterpret_cast<uintptr_t>(base_), std::memory_order_release);
  return true;
}

void GuardedMap::release() {
  if (!base_) return;
  slot_->begin.store(0, std::memory_order_release);
  ::munmap(const_cast<char*>(base_), static_cast<size_t>(length_));
  slot_->taken.store(false, std::memory_order_release);
  base_ = nullptr;
  length_ = 0;
  slot_ = nullptr;
}

bool GuardedMap::copy(uint64_t off, void* buf, size_t n) {
  std::memcpy(buf, base_ + off, n);
  // The handler runs in this thread, in the middle of the copy: its note
  // is read only after the copy.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!slot_->faulted.load(std::memory_order_relaxed)) return true;
  release();
  return false;
}

}  // namespace xb::rdd
