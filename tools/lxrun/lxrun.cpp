// lxrun: the headless runner. Evaluates expressions and runs modules with
// the program's own start-up, without windows.
//
//   lxrun [/C file] [/V] -e EXPR [-e EXPR ...]   evaluate and print each result
//   lxrun [/C file] [/V] -m MODULE               load a module, run its INIT procedures
//   lxrun [/C file] [/V] FILE                    run a script file (or a module)
//
// Each result prints as the `?` command shows it, without its leading line
// feed. An error nobody handled prints its description on stderr and ends
// the run with status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/script_interpreter.h"
#include "modules.h"
#include "runtime/core/display.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/module.h"
#include "runtime/rdd/area_table.h"
#include "shell/startup.h"

namespace {

struct Options {
  std::string configFile;  // /C
  bool verbose = false;    // /V
  std::vector<std::string> expressions;
  std::string module;
  std::string file;
};

int usage() {
  std::fprintf(stderr,
               "usage: lxrun [/C file] [/V] -e EXPR [-e EXPR ...]\n"
               "       lxrun [/C file] [/V] -m MODULE\n"
               "       lxrun [/C file] [/V] FILE\n");
  return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "/C" || a == "/c") && i + 1 < argc) {
      o.configFile = argv[++i];
    } else if (a == "/V" || a == "/v") {
      o.verbose = true;
    } else if (a == "-e" && i + 1 < argc) {
      o.expressions.push_back(argv[++i]);
    } else if (a == "-m" && i + 1 < argc) {
      o.module = argv[++i];
    } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
      o.file = a;
    } else {
      return false;
    }
  }
  int modes = (o.expressions.empty() ? 0 : 1) + (o.module.empty() ? 0 : 1) + (o.file.empty() ? 0 : 1);
  return modes == 1;
}

// The program's own start-up without windows (error handler, public
// variables, history, configuration, plug-ins), after the functions are
// registered; /C and /V reach it as the program's own arguments.
void startUp(const Options& o) {
  lexmere::registerCoreModules();
  std::vector<std::string> args;
  if (o.verbose) args.push_back("/V");
  if (!o.configFile.empty()) args.insert(args.end(), {"/C", o.configFile});
  lexmere::shell::start_up(args);
}

int evaluate(const Options& o) {
  for (const std::string& e : o.expressions) {
    xb::Item v = xb::macro::eval(e);
    std::string line = xb::display(v) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return 0;
}

// -m MODULE: load it, register its functions, run its INIT procedures.
int runModule(const Options& o) {
  std::shared_ptr<xb::Module> m = xb::Module::load(o.module);
  m->activate();
  xb::runAllExitProcedures();
  return 0;
}

// Whether a file is a module (its saved form, or a source that defines
// functions or procedures) rather than a script file, which holds
// statements and control structures line by line and no definitions.
bool isModuleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && line.rfind("LXMODULE", 0) == 0) return true;
    std::istringstream words(line);
    auto nextWord = [&words] {
      std::string w;
      words >> w;
      for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return w;
    };
    std::string w = nextWord();
    if (w == "STATIC" || w == "INIT" || w == "EXIT") w = nextWord();
    if (w == "FUNCTION" || w == "FUNC" || w == "PROCEDURE" || w == "PROC") return true;
  }
  return false;
}

// FILE: a script file runs through the script interpreter (status 1 when it
// stopped on an error). A module runs as a program: its INIT procedures,
// then its main procedure (the statements before the first definition,
// else its first function), then the EXIT procedures.
int runFile(const Options& o) {
  if (!isModuleFile(o.file)) return lexmere::db::run_script(o.file) ? 0 : 1;
  std::shared_ptr<xb::Module> m = xb::Module::load(o.file);
  m->activate();
  std::string main = m->mainName();
  if (!main.empty()) m->call(main);
  xb::runAllExitProcedures();
  return 0;
}

// Prints an error that nobody handled; called inside its handler.
void reportUncaught() {
  std::fflush(stdout);
  try {
    throw;
  } catch (const xb::Break& b) {
    // A break that no sequence caught; a handler's break carries the error.
    xb::ObjectObj* o = b.value.asObject();
    if (o && o->classDef() == xb::ErrorObj::errorClass())
      std::fprintf(stderr, "%s\n", xb::ErrorThrow(xb::Ref<xb::ErrorObj>(static_cast<xb::ErrorObj*>(o))).what());
    else
      std::fprintf(stderr, "BREAK outside of a sequence\n");
  } catch (const std::exception& e) {  // ModuleError, ErrorThrow, bad_alloc
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "an unknown error\n");
  }
}

int run(const Options& o) {
  try {
    startUp(o);
    if (!o.expressions.empty()) return evaluate(o);
    if (!o.module.empty()) return runModule(o);
    return runFile(o);
  } catch (const xb::ModuleError&) {
    reportUncaught();
  } catch (const xb::ErrorThrow&) {
    reportUncaught();
  } catch (const xb::Break&) {
    reportUncaught();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) return usage();
  int status = run(o);
  // The tables are closed here, while the run time is whole: a close may
  // still evaluate index conditions and raise errors. Such an error is
  // reported, the other tables are closed all the same, and the run ends
  // with status 1.
  bool closed = xb::rdd::AreaTable::global().closeAllReporting(reportUncaught);
  return status ? status : closed ? 0 : 1;
}
