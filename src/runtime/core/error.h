// Run-time errors of the dialect.
//
// An error is an object of class ERROR with the dialect's fields. Raising one
// hands it to the current error block (ERRORBLOCK()); the block's answer
// decides what the failing operation does:
//   .T.          retry the operation (only when canRetry)
//   .F.          take the operation's default (only when canDefault)
//   other value  use it as the operation's result (only when canSubstitute)
// A block may also leave through BREAK (a C++ xb::Break), which unwinds to
// the nearest BEGIN SEQUENCE. When no block is installed, or the block's
// answer is not one the error allows, the error escapes as xb::ErrorThrow.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace xb {

// Generic codes, numbered as the dialect numbers them.
enum GenCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_STROVERFLOW = 3,
  EG_NUMOVERFLOW = 4,
  EG_ZERODIV = 5,
  EG_NUMERR = 6,
  EG_SYNTAX = 7,
  EG_COMPLEXITY = 8,
  EG_MEM = 11,
  EG_NOFUNC = 12,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_NOVARMETHOD = 16,
  EG_BADALIAS = 17,
  EG_DUPALIAS = 18,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_CLOSE = 22,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_PRINT = 25,
  EG_UNSUPPORTED = 30,
  EG_LIMIT = 31,
  EG_CORRUPTION = 32,
  EG_DATATYPE = 33,
  EG_DATAWIDTH = 34,
  EG_NOTABLE = 35,
  EG_NOORDER = 36,
  EG_SHARED = 37,
  EG_UNLOCKED = 38,
  EG_READONLY = 39,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

enum Severity : int { ES_WHOCARES = 0, ES_WARNING = 1, ES_ERROR = 2, ES_CATASTROPHIC = 3 };

// The dialect's description of a generic code ("Argument error", ...);
// empty for an unknown code.
std::string_view genCodeDescription(int genCode);

struct ClassDef;
// The error object. Scripts reach its fields as oErr:genCode and so on. A
// new one (ERRORNEW()) has every field empty; the run time's own errors
// are of subsystem "BASE" with severity ES_ERROR (see makeError()).
class ErrorObj final : public ObjectObj {
 public:
  ErrorObj();
  static const ClassDef* errorClass();

  int genCode = 0;
  int subCode = 0;
  std::string subSystem;
  std::string description;  // the dialect's short text ("Syntax error")
  std::string operation;
  std::string filename;
  Item args;  // array of the operation's arguments, or NIL
  int osCode = 0;
  int severity = ES_WHOCARES;
  bool canRetry = false;
  bool canDefault = false;
  bool canSubstitute = false;
  int tries = 0;
  Item cargo;
  // What the run time can tell beyond the description (what the compiler
  // expected, why a regular expression is wrong). Not a field scripts see:
  // the error handler logs it, and an error nobody handles shows it.
  std::string detail;
};

// Thrown by BREAK; caught by BEGIN SEQUENCE (and xb::Sequence in C++).
struct Break {
  Item value;
};

// An error nobody handled: no error block, or the block's answer was not
// one the error allows. Top levels (lxrun, the message loop) catch it.
class ErrorThrow : public std::exception {
 public:
  explicit ErrorThrow(Ref<ErrorObj> e);
  const char* what() const noexcept override { return what_.c_str(); }
  const Ref<ErrorObj>& error() const { return err_; }

 private:
  Ref<ErrorObj> err_;
  std::string what_;
};

enum class ErrorAnswer { Retry, Default, Substitute };

// Hands e to the error block. Returns Retry or Default, or Substitute with
// the value in *substitute. Throws Break or ErrorThrow.
ErrorAnswer launchError(const Ref<ErrorObj>& e, Item* substitute = nullptr);

// Builds an error of subsystem "BASE" with the description of its code
// (unless one is given) and the arguments as an array.
Ref<ErrorObj> makeError(int genCode, int subCode, std::string_view operation, std::span<const Item> args = {},
                        std::string_view description = {});
// The same with the description of its code and the detail given.
Ref<ErrorObj> makeDetailedError(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
                                std::string detail);

// The common cases of the run-time library:
// An error that allows a substitute; returns the substituted value (NIL when
// the handler took the default).
Item errorSubst(int genCode, int subCode, std::string_view operation, std::span<const Item> args = {});
// An error that allows only the default; returns when the handler took it.
void errorRT(int genCode, int subCode, std::string_view operation, std::span<const Item> args = {},
             std::string_view description = {});
// errorRT() with the description of the code and the detail given.
void errorRTDetailed(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
                     std::string detail);

// The current error block (ERRORBLOCK()).
Item errorBlock();
Item setErrorBlock(Item block);  // returns the previous one

// Installs an error block for a C++ scope and restores the previous one on
// exit (the C++ counterpart of BEGIN SEQUENCE with a local ERRORBLOCK).
class ErrorBlockScope {
 public:
  explicit ErrorBlockScope(Item block) : prev_(setErrorBlock(std::move(block))) {}
  ~ErrorBlockScope() { setErrorBlock(std::move(prev_)); }
  ErrorBlockScope(const ErrorBlockScope&) = delete;
  ErrorBlockScope& operator=(const ErrorBlockScope&) = delete;

 private:
  Item prev_;
};

}  // namespace xb
