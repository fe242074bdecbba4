// The time limit of the parser's tree building. It runs on a monotonic
// clock: a time-of-day reading wraps at midnight, and a parse started just
// before it would never stop. Tests inject their own clock.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace lang {

class ParseDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  explicit ParseDeadline(double seconds, Now now = Clock::now)
      : now_(std::move(now)),
        limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
        start_(now_()) {}

  // Starts the limit again (each pass of the parse has its own).
  void restart() { start_ = now_(); }
  // Whether more than the limit has passed since the start.
  bool passed() const { return now_() - start_ > limit_; }

 private:
  Now now_;
  Clock::duration limit_;
  Clock::time_point start_;
};

}  // namespace lang
