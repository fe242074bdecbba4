/*
 * Keeps the enabled level words, the pending entries and a replaceable clock in one function-local
 * LogState. Every kept message goes through record, which stamps it with the clock's local date
 * and time, queues it and flushes at once. log_flush takes the queue, opens each entry's daily
 * file for appending and writes one line per entry. The runtime reaches the same path through
 * LXM_LOG, which formats its arguments with HB_STRFORMAT under an error block that turns errors
 * into breaks.
 */
#include "shell/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::shell {

namespace {

struct Entry {
  std::string date;  // YYYYMMDD
  std::string time;  // HH:MM:SS
  std::string text;
};

struct LogState {
  std::vector<std::string> levels{"WARNING", "INFO", "ERROR"};
  std::vector<Entry> pending;
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };
};

LogState& state() {
  static LogState s;
  return s;
}

// CFG_LOGPATH when it is set and not empty, else logs/ beside the program. A trailing slash is
// added so a file name can be appended directly.
std::string logFolder() {
  std::optional<std::string> dir = cfg_get_string(CFG_LOGPATH);
  std::string d = dir && !dir->empty() ? *dir : program_dir() + "logs/";
  if (d.back() != '/') d += '/';
  return d;
}

void record(std::string text) {
  std::time_t now = state().clock();
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%Y%m%d", &tm);
  std::strftime(time, sizeof time, "%H:%M:%S", &tm);
  state().pending.push_back({date, time, std::move(text)});
  log_flush();
}

}  // namespace

void log_set_levels(std::vector<std::string> levels) { state().levels = std::move(levels); }
const std::vector<std::string>& log_levels() { return state().levels; }

// The match is case-sensitive and must start at the first byte: with the default levels "INFO:
// ready" passes, but "INFO:ready" and "info: ready" do not.
bool log_level_enabled(std::string_view text) {
  for (const std::string& level : state().levels) {
    if (text.size() >= level.size() + 2 && text.substr(0, level.size()) == level &&
        text.substr(level.size(), 2) == ": ")
      return true;
  }
  return false;
}

std::string log_cut(std::string_view text) {
  if (text.size() <= kLogCut) return std::string(text);
  // Steps back over continuation bytes (10xxxxxx) so the cut falls on a character start. A
  // 5000-byte text keeps at most 4096 bytes, followed by "... [cut: 5000 bytes in all]".
  size_t keep = kLogCut;
  // Never end inside a UTF-8 sequence.
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + "... [cut: " + std::to_string(text.size()) + " bytes in all]";
}

void log_text(std::string_view text) {
  if (log_level_enabled(text)) record(log_cut(text));
}

// A text that already names a level is passed on unchanged, even when that level is disabled;
// log_text then drops it.
void log_warning(std::string_view text) {
  for (std::string_view level : {"WARNING: ", "INFO: ", "ERROR: "})
    if (text.starts_with(level)) return log_text(text);
  log_text("WARNING: " + std::string(text));
}

void prg_log_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list copy;
  va_copy(copy, ap);
  // The first pass, with a null buffer, measures the output on a copy of the argument list,
  // because a va_list cannot be reused once it is consumed. The second pass writes n characters
  // plus the terminator.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<size_t>(n));
    std::vsnprintf(text.data(), text.size() + 1, format, ap);
  }
  va_end(ap);
  log_text(text);
}

// Width 19 gives two tabs and three blanks.
std::string log_indent(size_t width) { return std::string(width / 8, '\t') + std::string(width % 8, ' '); }

std::string log_line(std::string_view time, std::string_view program, long pid, std::string_view message) {
  std::string prefix = std::string(time) + " " + std::string(program) + "[" + std::to_string(pid) + "]";
  // Continuation lines line up under the ": ". For time "12:00:00", program "lxm" and pid 42, the
  // prefix is 16 bytes, so each break becomes CR LF, two tabs and "> ". A lone CR is copied as it
  // is.
  std::string continuation = "\r\n" + log_indent(prefix.size()) + "> ";
  std::string line = prefix + ": ";
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
      line += continuation;
      ++i;
    } else if (message[i] == '\n') {
      line += continuation;
    } else {
      line += message[i];
    }
  }
  return line;
}

void log_flush() {
  std::vector<Entry> entries;
  // The swap empties the shared queue before any file work, so entries recorded while writing go
  // into a fresh queue.
  entries.swap(state().pending);
  if (entries.empty()) return;
  const std::string program = path_basename(program_file());
  const long pid = static_cast<long>(getpid());
  const std::string folder = logFolder();
  int fd = -1;
  std::string openDate;
  for (const Entry& e : entries) {
    // A file is reopened only when the date changes, so a batch that crosses midnight is split
    // between two daily files.
    if (fd < 0 || e.date != openDate) {
      if (fd >= 0) ::close(fd);
      openDate = e.date;
      std::string file = folder + e.date + ".log";
      fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      // The first open never creates the file. Creating it is tried only after make_dirs has made
      // sure the folder exists.
      if (fd < 0 && make_dirs(folder)) fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) continue;  // the log never raises an error of its own
    std::string line = log_line(e.time, program, pid, e.text) + "\r\n";
    ssize_t w = ::write(fd, line.data(), line.size());
    (void)w;
  }
  if (fd >= 0) ::close(fd);
}

void log_set_clock(std::function<std::time_t()> clock) { state().clock = std::move(clock); }

namespace {

// The run time's HB_STRFORMAT when it is there; a failing format leaves the
// text as it was given, because the log must never raise an error itself.
std::string formatMessage(const xb::Args& a) {
  const xb::Function* f = xb::Registry::global().find("HB_STRFORMAT");
  if (!f || a.size() < 2) return std::string(a.strAt(0));
  // Any runtime error raised while formatting becomes a Break, caught below, so a bad format falls
  // back to the first argument as it stands.
  xb::ErrorBlockScope guard(make_native_block([](std::span<const xb::Item>) -> xb::Item { throw xb::Break{}; }));
  try {
    xb::Item r = xb::callFunction(*f, a.all());
    if (r.isString()) return r.asString();
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return std::string(a.strAt(0));
}

xb::Item fnLxmLog(xb::Args& a) {
  // The level is checked on the first argument before formatting, so the level word must be in the
  // format string itself.
  if (a.isString(0) && log_level_enabled(a.strAt(0))) record(formatMessage(a));
  return {};
}

xb::Item fnLxmLogFlush(xb::Args&) {
  log_flush();
  return {};
}

xb::Item fnLxmLogSetLevels(xb::Args& a) {
  std::vector<std::string> levels;
  // Non-string elements are skipped. An empty array leaves no level enabled, so every later
  // message is dropped.
  for (const xb::Item& level : a[0].elements())
    if (level.isString()) levels.push_back(level.asString());
  log_set_levels(std::move(levels));
  return {};
}

}  // namespace

void register_log_functions() {
  static const xb::FuncDef defs[] = {
      {"LXM_LOG", fnLxmLog, xb::kSideEffect},
      {"LXM_LOG_FLUSH", fnLxmLogFlush, xb::kSideEffect},
      {"LXM_LOG_SET_LEVELS", fnLxmLogSetLevels, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
