// How long table operations meet run-time errors: the suppression flag that
// makes the error handler abandon an operation silently (SUPPRERR), the
// error flag the handler raises (CHECKERROR), and a trap that turns any
// evaluation error inside native code into a break the caller catches.
#pragma once

#include "runtime/core/error.h"

namespace lexmere::db {

bool errors_suppressed();
// Sets the flag; answers the former setting.
bool set_errors_suppressed(bool on);

// Sets the suppression flag for a C++ scope and restores the former one.
class SuppressErrors {
 public:
  explicit SuppressErrors(bool on) : previous_(set_errors_suppressed(on)) {}
  ~SuppressErrors() { set_errors_suppressed(previous_); }
  SuppressErrors(const SuppressErrors&) = delete;
  SuppressErrors& operator=(const SuppressErrors&) = delete;

 private:
  bool previous_;
};

// Whether the error handler met an error since the last call; reading it
// clears it.
bool take_error_flag();

// Installs an error block that breaks at once, for a C++ scope: the user's
// handler is not called and the caller catches xb::Break.
class ErrorTrap {
 public:
  ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  xb::ErrorBlockScope scope_;
};

// Registers SUPPRERR and CHECKERROR.
void register_operation_error_functions();

}  // namespace lexmere::db
