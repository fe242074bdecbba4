/*
 * A resumable state machine that cuts one record of delimited text into values across several
 * feed() calls, so a quoted value can span lines. clear() resets the per-record state, feed()
 * moves through Start, Unquoted, Quoted and AfterQuote, and finish() closes the last value and
 * exposes the first count_ entries of values_, whose strings are reused between records.
 */
#include "procs/delimited_values.h"

namespace lexmere::procs {

DelimitedValues::DelimitedValues(std::string delimiter, std::string quote)
    : delimiter_(std::move(delimiter)), quote_(std::move(quote)) {}

void DelimitedValues::clear() {
  state_ = State::Start;
  value_.clear();
  blanks_ = 0;
  count_ = 0;
}

// The swap hands value_'s text to the slot and takes back the slot's old text, which is then
// cleared while keeping its capacity.
void DelimitedValues::end_value() {
  if (count_ == values_.size()) values_.emplace_back();
  values_[count_++].swap(value_);
  value_.clear();
  blanks_ = 0;
  state_ = State::Start;
}

void DelimitedValues::feed(std::string_view text) {
  size_t p = 0;
  const size_t n = text.size();
  auto at = [&](std::string_view token) { return !token.empty() && text.substr(p).starts_with(token); };
  while (p < n) {
    switch (state_) {
      case State::Start:
        // Leading blanks are only counted when a quote is set; if no quote follows, the else
        // branch puts them back in front of the value.
        if (!quote_.empty() && text[p] == ' ' && !at(delimiter_)) {
          ++blanks_;
          ++p;
        } else if (at(quote_)) {
          blanks_ = 0;
          p += quote_.size();
          state_ = State::Quoted;
        } else {
          value_.append(blanks_, ' ');
          blanks_ = 0;
          state_ = State::Unquoted;
        }
        break;
      case State::Unquoted:
      case State::AfterQuote: {
        const size_t end = delimiter_.empty() ? std::string_view::npos : text.find(delimiter_, p);
        value_.append(text.substr(p, end == std::string_view::npos ? n - p : end - p));
        if (end == std::string_view::npos) {
          p = n;
        } else {
          p = end + delimiter_.size();
          end_value();
        }
        break;
      }
      case State::Quoted: {
        const size_t end = text.find(quote_, p);
        value_.append(text.substr(p, end == std::string_view::npos ? n - p : end - p));
        if (end == std::string_view::npos) {
          p = n;
        } else if (text.substr(end + quote_.size()).starts_with(quote_)) {
          value_ += quote_;
          p = end + 2 * quote_.size();
        } else {
          p = end + quote_.size();
          state_ = State::AfterQuote;
        }
        break;
      }
    }
  }
}

std::span<const std::string> DelimitedValues::finish() {
  value_.append(blanks_, ' ');
  end_value();
  return {values_.data(), count_};
}

}  // namespace lexmere::procs
