// Cutting delimited text (CSV, TSV) into its values, as DLMCOPY writes it.
//
// Values are separated by the delimiter. With a quote string, a value that
// begins with the quote (blanks before it are dropped) runs to the next
// quote that is not doubled; a doubled quote inside stands for one quote,
// and the delimiter and line ends inside are part of the value. Text after
// the closing quote, up to the next delimiter, is kept with the value. A
// value that does not begin with the quote is taken as it stands, quotes
// and all. Without a quote string every value runs to the next delimiter.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::procs {

class DelimitedValues {
 public:
  DelimitedValues(std::string delimiter, std::string quote);

  // Starts a new record.
  void clear();
  // Reads more of the record: a line, or a line end and the next line while
  // a quoted value is still open.
  void feed(std::string_view text);
  // Whether the text fed so far ends inside a quoted value.
  bool in_quotes() const { return state_ == State::Quoted; }
  // The record's values (an empty record has one empty value); the value
  // still open is closed. Good until the next clear().
  std::span<const std::string> finish();

 private:
  enum class State { Start, Unquoted, Quoted, AfterQuote };

  void end_value();

  std::string delimiter_, quote_;
  State state_ = State::Start;
  std::string value_;
  size_t blanks_ = 0;  // blanks at the start of a value, dropped before a quote
  // The values so far are the first count_; the strings past them are kept
  // from earlier records, so a long file reuses their room.
  std::vector<std::string> values_;
  size_t count_ = 0;
};

}  // namespace lexmere::procs
