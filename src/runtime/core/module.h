// Modules: source files of the dialect compiled into loadable units; the
// project's plug-in format.
//
// A module holds FUNCTION and PROCEDURE definitions (STATIC ones are seen
// only inside it), INIT and EXIT PROCEDUREs, file-wide STATIC variables and
// MEMVAR / FIELD declarations. Statements before the first definition form
// an implicit procedure named after the module, its main procedure. The
// statements: LOCAL, STATIC, PRIVATE, PUBLIC, PARAMETERS, MEMVAR, FIELD,
// IF/ELSEIF/ELSE/ENDIF, DO WHILE/ENDDO, FOR/NEXT with STEP, FOR EACH,
// DO CASE/CASE/OTHERWISE/ENDCASE, BEGIN SEQUENCE/RECOVER USING/END, RETURN,
// EXIT, LOOP, RELEASE, DO proc [WITH args], ? and ??, and any expression.
//
// Loading a module registers its public functions in the function registry
// (so expressions can call them) and initialises its statics. A loaded
// module stays in memory for the rest of the run: code blocks made by its
// functions may be called at any later time.
//
// The compiled module file ("saved" module) is a checked container around
// the module's function table and its source, which is compiled again on
// loading. All numbers are little-endian:
//
//   offset  size  meaning
//   0       8     magic "LXMODULE"
//   8       4     format version, 1
//   12      4     number of functions n
//   16      4     length s of the source text in bytes
//   20      4     CRC-32 (the zlib polynomial) of every byte from offset 24
//                 to the end of the file
//   24      2     length m of the module name
//   26      m     the module name
//   26+m    ...   n function entries, each:
//                   1 byte   kind: 0 function, 1 procedure, 2 INIT procedure,
//                            3 EXIT procedure
//                   1 byte   flags: bit 0 STATIC (not registered)
//                   2 bytes  length k of the name
//                   k bytes  the name, upper case
//   ...     s     the source text
//
// A file whose magic, version, sizes or CRC do not match is refused with a
// ModuleError; so is a source whose functions differ from the table. The
// source kept is the preprocessed one (preprocessor.h), so a saved module
// needs none of its #include files.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace xb {

// A module that cannot be compiled or loaded: the message names the module,
// the line (0 when none applies) and what is wrong.
class ModuleError : public std::runtime_error {
 public:
  ModuleError(const std::string& msg, int line) : std::runtime_error(msg), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

class Module : public std::enable_shared_from_this<Module> {
 public:
  enum class Kind : uint8_t { Function = 0, Procedure = 1, Init = 2, Exit = 3 };
  struct FunctionInfo {
    std::string name;  // upper case
    Kind kind;
    bool isStatic;
  };

  // Compiles source text. name: the module's name (the implicit main
  // procedure is called so); throws ModuleError on a syntax error. Its
  // #include files are looked for in the include folders.
  static std::shared_ptr<Module> compile(std::string_view source, std::string_view name);
  // Compiles a source file: errors name the file (or the #include file) and
  // the line; #include looks in the file's folder first. Throws ModuleError.
  static std::shared_ptr<Module> compileFile(const std::string& path);
  // The compiled module file's bytes, and back; fromSaved throws
  // ModuleError on damaged or foreign data.
  std::string saved() const;
  static std::shared_ptr<Module> fromSaved(std::string_view bytes);
  // Reads a module file: a saved module (by its magic) or source text.
  // The module is named after the file. Throws ModuleError.
  static std::shared_ptr<Module> load(const std::string& path);
  // Writes the saved form through a temporary file in the same folder.
  // Throws ModuleError when it cannot be written.
  void save(const std::string& path) const;

  const std::string& name() const;
  // What the compilation warned of, "file(line): message" each.
  const std::vector<std::string>& warnings() const;
  const std::vector<FunctionInfo>& functions() const;
  // A function of the module by name (static ones too); nullptr when none.
  Ref<BlockObj> function(std::string_view name) const;
  // The name of the implicit main procedure or else of the first function;
  // "" when the module has neither.
  std::string mainName() const;

  // Registers the public functions in the registry, then runs the INIT
  // procedures in the order of the source. A name that is registered
  // already keeps its function (a built-in or an earlier module's); the
  // module's own is ignored, with a "WARNING: " line naming it, and calls
  // inside the module reach the registered one too. Errors of INIT
  // procedures propagate (xb::ErrorThrow, xb::Break).
  void activate();
  // Runs the EXIT procedures (once).
  void runExitProcedures();

  // Calls a function of the module with a call frame of its own.
  Item call(std::string_view name, std::span<const Item> args = {});

  struct Impl;
  explicit Module(std::unique_ptr<Impl> impl);
  ~Module();

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the EXIT procedures of every activated module, the latest first.
void runAllExitProcedures();

// The folders searched for #include files after the including file's own
// (the program's "include" folder).
void setModuleIncludeFolders(std::vector<std::string> folders);
const std::vector<std::string>& moduleIncludeFolders();

// Where the module layer's warnings go (the program's log); stderr until
// one is set.
void setModuleWarningSink(std::function<void(const std::string&)> sink);
void moduleWarning(const std::string& text);

}  // namespace xb
