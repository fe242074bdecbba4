// lxrun: the headless runner. Evaluates expressions and runs scripts with
// the program's own start-up, without windows.
#include <cstdio>

#include "modules.h"

int main(int argc, char** argv) {
  lexmere::registerCoreModules();
  std::fprintf(stderr, "lxrun: the expression evaluator is not built yet\n");
  return 1;
}
