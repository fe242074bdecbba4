/*
 * Holds the number of the field being replaced in a file-level global. ReplacedFieldScope sets it
 * for its lifetime and restores the earlier value when destroyed, so nested scopes unwind in
 * order.
 */
#include "db/replaced_field.h"

#include <utility>

namespace lexmere::db {

namespace {
int g_field = 0;
}

int replaced_field() { return g_field; }

ReplacedFieldScope::ReplacedFieldScope(int field) : previous_(std::exchange(g_field, field)) {}
ReplacedFieldScope::~ReplacedFieldScope() { g_field = previous_; }
// set changes the current value but not the value the scope restores.
void ReplacedFieldScope::set(int field) { g_field = field; }

}  // namespace lexmere::db
