// The font-run forms of marked-up text (cvtran and cvdetran of
// string_functions.h) as stages that take a text byte by byte and hand their
// own bytes on to the next stage. Several steps over a long text then run
// in one pass, with no whole text built between two of them.
//
// A stage is any type with put(char) and finish(); finish() ends the text
// (a stage that still holds bytes hands them on) and is passed down.
#pragma once

#include <algorithm>
#include <string>

// A chain is as fast as its stages are inlined into one loop: the
// compiler's own measure leaves the larger ones as calls.
#define LEXMERE_STAGE_INLINE [[gnu::always_inline]] inline

namespace lexmere::text {

// The end of a chain: the bytes appended to a string. The string is grown
// ahead of the bytes (a byte then costs a store, not a push_back) and cut
// to what was written by finish(), which every chain ends with.
class AppendTo {
 public:
  explicit AppendTo(std::string& out) : out_(out) {}
  LEXMERE_STAGE_INLINE void put(char c) {
    if (at_ == end_) grow();
    *at_++ = c;
  }
  void finish() {
    if (at_) out_.resize(static_cast<size_t>(at_ - out_.data()));
    at_ = end_ = nullptr;
  }
  // Room for up to count bytes written straight to the string (a loop then
  // keeps its place in a register); written_to() tells where they ended.
  char* room(size_t count) {
    if (!at_ || static_cast<size_t>(end_ - at_) < count) grow(count);
    return at_;
  }
  void written_to(char* at) { at_ = at; }

 private:
  void grow(size_t count = 1) {
    const size_t used = at_ ? static_cast<size_t>(at_ - out_.data()) : out_.size();
    out_.resize(std::max({out_.capacity(), 2 * used, used + 256, used + count}));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// cvtran: one selector per character inside font runs (selector, byte,
// byte); a byte 0x08-0x7F ends a run.
template <class Next>
class ExpandFontRuns {
 public:
  explicit ExpandFontRuns(Next& next) : next_(next) {}
  LEXMERE_STAGE_INLINE void put(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (second_) {  // the second byte of a character, whatever it is
      second_ = false;
      next_.put(c);
    } else if (b >= 1 && b <= 7) {
      font_ = c;
      selector_written_ = true;
      next_.put(c);
    } else if (font_ && b >= 0x80) {
      if (!selector_written_) next_.put(font_);
      selector_written_ = false;
      second_ = true;
      next_.put(c);
    } else {
      if (b >= 0x08 && b <= 0x7F) font_ = 0;
      selector_written_ = false;
      next_.put(c);
    }
  }
  void finish() { next_.finish(); }
  // Between two characters of a run of the font, its selector handed on
  // already: a byte from 0x80 next begins a character that goes on as the
  // selector and its two bytes.
  bool between_characters_of(char font) const { return font_ == font && !selector_written_ && !second_; }

 private:
  Next& next_;
  char font_ = 0;
  bool selector_written_ = false;
  bool second_ = false;
};

// A run of returns to font 0 (0x7F) made one.
template <class Next>
class SingleFontReturns {
 public:
  explicit SingleFontReturns(Next& next) : next_(next) {}
  LEXMERE_STAGE_INLINE void put(char c) {
    if (c == '\x7F' && last_ == '\x7F') return;
    last_ = c;
    next_.put(c);
  }
  void finish() { next_.finish(); }
  // Bytes were handed on past this stage by a faster way; the last of them
  // decides whether a return next is dropped.
  void passed(char last) { last_ = last; }

 private:
  Next& next_;
  char last_ = 0;
};

// cvdetran: one selector per run. A selector waits for the byte after it,
// which tells whether it only repeats the font in force (and is dropped) or
// begins "\x02\x03".
template <class Next>
class CompactFontRuns {
 public:
  explicit CompactFontRuns(Next& next) : next_(next) {}
  LEXMERE_STAGE_INLINE void put(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (second_) {
      second_ = false;
      next_.put(c);
      return;
    }
    if (waiting_) {
      const char selector = waiting_;
      waiting_ = 0;
      if (selector == '\x02' && c == '\x03') {
        next_.put(selector);
        next_.put(c);
        font_ = '\x03';
        return;
      }
      if (!(selector == font_ && b >= 0x80)) next_.put(selector);
      font_ = selector;
    }
    if (b >= 1 && b <= 7) {
      waiting_ = c;
    } else if (font_ && b >= 0x80) {
      second_ = true;
      next_.put(c);
    } else {
      if (b < 0x80) font_ = 0;
      next_.put(c);
    }
  }
  void finish() {
    if (waiting_) next_.put(waiting_);
    waiting_ = 0;
    next_.finish();
  }
  // Between two characters of a run of the font: a selector of that font
  // and a byte from 0x80 next give only the character's two bytes.
  bool between_characters_of(char font) const { return font_ == font && !waiting_ && !second_; }

 private:
  Next& next_;
  char font_ = 0;
  char waiting_ = 0;
  bool second_ = false;
};

}  // namespace lexmere::text
