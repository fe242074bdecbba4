// Registers the functions of every headless library in the function
// registry. Called once at start-up by lxrun and the program.
#pragma once

namespace lexmere {
void registerCoreModules();
}
