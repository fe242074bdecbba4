// What lxrun's lazy stand-ins share. A library that few scripts use is not
// among lxrun's needed libraries: each function of it that the headless
// libraries call has a stand-in of the same name in lxrun, which opens the
// library on its first call and forwards to the library's own function.
// Loading and binding a library costs every start, whether a script uses it
// or not. A function called without a stand-in still works: it binds the
// library at start-up as before, only the saving is lost.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace lxrun {

// The library of that soname, loaded (once) for its functions and for the
// libraries loaded after it; what describes it names it in the message of a
// library that cannot be loaded, which ends the run.
inline void* openLibrary(const char* soname, const char* what) {
  void* h = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
  if (!h) {
    std::fprintf(stderr, "lxrun: the %s could not be loaded: %s\n", what, dlerror());
    std::exit(1);
  }
  return h;
}

template <class Function>
Function libraryFunction(void* library, const char* name, const char* what) {
  void* f = dlsym(library, name);
  if (!f) {
    std::fprintf(stderr, "lxrun: the %s has no %s\n", what, name);
    std::exit(1);
  }
  return reinterpret_cast<Function>(f);
}

}  // namespace lxrun

// Defines the stand-in `name`, which forwards to the function of that name
// in library() (a function that returns the library's handle), described
// as `what`.
#define LXRUN_FORWARD_FROM(library, what, result, name, params, args)                      \
  extern "C" result name params {                                                         \
    static const auto real = ::lxrun::libraryFunction<decltype(&name)>(library(), #name, what); \
    return real args;                                                                     \
  }
