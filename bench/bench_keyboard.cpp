// The keyboard remapping's key state machine over a recorded stream of key
// events, without windows: lone taps of the modifiers, Alt+digit layout
// changes, mapped keys and keys that pass (Ctrl combinations, keypad "/",
// keys without a US character). Goal: 5 million events per second or more.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/core/item.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_keys.h"
#include "shell/keyboard_layouts.h"

namespace {

using lexmere::shell::KbdKeyEvent;
namespace sh = lexmere::shell;

constexpr size_t kEvents = 1'000'000;

// A typist's stream: mostly letters and digits, now and then a modifier
// tapped alone, a layout change, a hot key or a key that passes.
std::vector<KbdKeyEvent> recordedEvents() {
  std::mt19937 rng(7);
  std::vector<KbdKeyEvent> ev;
  ev.reserve(kEvents + 8);
  auto tap = [&](uint16_t code, uint32_t sym, uint8_t mod) {
    ev.push_back({KbdKeyEvent::Kind::Press, code, sym, 0});
    ev.push_back({KbdKeyEvent::Kind::Release, code, sym, mod});
  };
  const uint16_t letters[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38, 44, 45, 46, 47,
                              48, 49, 50, 2, 3, 4, 5, 6, 12, 13, 26, 27, 39, 40, 51, 52, 53};
  while (ev.size() < kEvents) {
    unsigned r = rng() % 100;
    if (r < 3) {
      tap(54, 0xFFE2, sh::KBD_MOD_SHIFT);  // right Shift alone
    } else if (r < 5) {
      tap(42, 0xFFE1, sh::KBD_MOD_SHIFT);  // left Shift alone
    } else if (r < 6) {
      ev.push_back({KbdKeyEvent::Kind::Press, 56, 0xFFE9, 0});
      ev.push_back({KbdKeyEvent::Kind::Press, uint16_t(2 + rng() % 2), 0, sh::KBD_MOD_ALT});  // Alt+1, Alt+2
      ev.push_back({KbdKeyEvent::Kind::Release, 56, 0xFFE9, sh::KBD_MOD_ALT});
    } else if (r < 8) {
      ev.push_back({KbdKeyEvent::Kind::Press, 46, 0, sh::KBD_MOD_CTRL});  // Ctrl+C passes
      ev.push_back({KbdKeyEvent::Kind::Release, 46, 0, sh::KBD_MOD_CTRL});
    } else if (r < 9) {
      tap(98, 0, 0);  // keypad "/"
    } else {
      uint16_t code = letters[rng() % std::size(letters)];
      uint8_t mods = rng() % 5 == 0 ? sh::KBD_MOD_SHIFT : 0;
      ev.push_back({KbdKeyEvent::Kind::Press, code, 0, mods});
      ev.push_back({KbdKeyEvent::Kind::Release, code, 0, mods});
    }
  }
  ev.resize(kEvents);
  return ev;
}

void BM_KeyStateMachine(benchmark::State& state) {
  sh::kbd_reset();
  sh::kbd_table_alloc();
  // Layout 0 built in, layout 1 a copy of it: both map letters.
  xb::Item layouts = sh::kbd_empty_layouts();
  sh::cfg_read_kbd("/nonexistent/keyboard.str", layouts);
  for (int s = 0; s < sh::kKbdStates; ++s)
    for (int k = 0; k < sh::kKbdKeys; ++k) {
      std::string text = layouts.elements()[0].elements()[size_t(s)].elements()[size_t(k)].asString();
      sh::kbd_set_entry(0, s, sh::kKbdFirstChar + k, text);
      sh::kbd_set_entry(1, s, sh::kKbdFirstChar + k, text);
    }
  const std::vector<KbdKeyEvent> events = recordedEvents();
  size_t typed = 0;
  for (auto _ : state) {
    for (const KbdKeyEvent& e : events)
      typed += sh::kbd_process_key(e).action == sh::KbdKeyOutcome::Action::Type;
    benchmark::DoNotOptimize(typed);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(events.size()));
  state.counters["typed"] = double(typed) / double(state.iterations());
  sh::kbd_reset();
}
BENCHMARK(BM_KeyStateMachine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
