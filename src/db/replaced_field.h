// The number of the field that REPLACE is working on (0 outside REPLACE).
// GETFIELD() without an argument, FIELDNO() and ANY() answer it, so the
// condition and value of a replacement can name "the field being replaced".
#pragma once

namespace lexmere::db {

int replaced_field();

// Sets the field being replaced for a C++ scope and restores the former one.
class ReplacedFieldScope {
 public:
  explicit ReplacedFieldScope(int field);
  ~ReplacedFieldScope();
  ReplacedFieldScope(const ReplacedFieldScope&) = delete;
  ReplacedFieldScope& operator=(const ReplacedFieldScope&) = delete;
  void set(int field);

 private:
  int previous_;
};

}  // namespace lexmere::db
