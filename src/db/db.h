// The database engine: the table driver LXMRDD and the script-level
// functions of the database layer.
#pragma once

namespace lexmere::db {

// Registers LXMRDD with the run time's drivers and every script-level
// function of this library. Called once at start-up, before XB_INITIALIZE
// makes LXMRDD the default driver.
void registerDb();

}  // namespace lexmere::db
