/*
 * Turns key, FOR, filter and relation texts into code blocks for a work area. plainFieldOf() finds
 * out whether a text names just one field, allowing an optional FIELD, _FIELD or alias qualifier.
 * When it does, a FieldBlock reads that field by position. Otherwise the text goes to the macro
 * compiler. For text read from a file, the compile runs with kNoSideEffects and the block is
 * wrapped by storedBlock() with the file's name.
 */
#include "runtime/rdd/expression.h"

#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"

namespace xb::rdd {

namespace {

// Only blanks and tabs are trimmed.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads one field of one area: the compiled form of a key that is a field.
class FieldBlock final : public BlockObj {
 public:
  // Holds a reference to the area and a 1-based field position. call() ignores any arguments.
  FieldBlock(WorkArea& area, int pos, std::string text) : area_(area), pos_(pos), text_(std::move(text)) {}
  Item call(std::span<const Item>) override { return area_.getValue(pos_); }
  // Gives back the trimmed text as written, not the upper-cased form used to find the field.
  std::string text() const override { return text_; }

 private:
  WorkArea& area_;
  int pos_;
  std::string text_;
};

}  // namespace

int plainFieldOf(WorkArea& area, std::string_view text) {
  std::string up = upperAscii(trimmed(text));
  size_t arrow = up.find("->");
  if (arrow != std::string::npos) {
    std::string_view qual = trimmed(std::string_view(up).substr(0, arrow));
    // Any other qualifier, such as another area's alias, means this is not a plain field of this
    // area.
    if (qual != "FIELD" && qual != "_FIELD" && qual != area.alias()) return 0;
    up = std::string(trimmed(std::string_view(up).substr(arrow + 2)));
  }
  if (up.empty()) return 0;
  // A character outside A-Z, 0-9 and _ makes the text an expression; "PRICE*2", for example, gives
  // 0.
  for (char c : up)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return 0;
  // Cut to the stored 10-byte length, so "CUSTOMERNAME" matches a field named "CUSTOMERNA".
  if (up.size() > 10) up.resize(10);
  const auto& f = area.fields();
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].name == up) return static_cast<int>(i) + 1;
  return 0;
}

namespace {

Item fieldBlockOf(WorkArea& area, std::string_view text) {
  if (int pos = plainFieldOf(area, text)) return Item::block(make<FieldBlock>(area, pos, std::string(trimmed(text))));
  return Item();
}

}  // namespace

Item compileExpression(WorkArea& area, std::string_view text) {
  Item field = fieldBlockOf(area, text);
  // Any text that is not a plain field is compiled as a macro.
  return field.isBlock() ? field : Item::block(macro::compile(trimmed(text)));
}

Item compileStoredExpression(WorkArea& area, std::string_view text, const std::string& file) {
  Item field = fieldBlockOf(area, text);
  // Compiled with kNoSideEffects, then wrapped by storedBlock() together with the file name.
  return field.isBlock() ? field : Item::block(storedBlock(macro::compile(trimmed(text), macro::kNoSideEffects), file));
}

}  // namespace xb::rdd
