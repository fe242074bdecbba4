// ODBC environments and connections over the unixODBC driver manager, with
// the wide-character calls. Handles live in reference-counted objects that
// free them when the last holder lets go (a connection still open is rolled
// back and disconnected first), so no path leaks a handle; script code holds
// them in pointer items, which keep the 64-bit handle exactly.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::procs {

struct OdbcEnvironment;
struct OdbcConnection;

// The return codes scripts see: SQL_SUCCESS 0, SQL_SUCCESS_WITH_INFO 1,
// SQL_ERROR -1, SQL_INVALID_HANDLE -2.
constexpr int kOdbcInvalidHandle = -2;
inline bool odbc_ok(int rc) { return rc == 0 || rc == 1; }

// A new environment (ODBC 3 behaviour). *env stays empty on failure.
int odbc_init(std::shared_ptr<OdbcEnvironment>* env);
// Frees the environment's handle; fails while connections of it are open.
int odbc_deinit(OdbcEnvironment& env);

// Connects through the driver manager with a complete connection string
// (SQL_DRIVER_NOPROMPT: the driver never asks the user). On failure the
// connection's handle is freed at once, *connection stays empty and
// *diagnostic holds the driver's first message.
int odbc_connect(std::u16string_view connection_string, const std::shared_ptr<OdbcEnvironment>& env,
                 std::shared_ptr<OdbcConnection>* connection, std::string* diagnostic);
// Executes one statement (UTF-16) in a statement handle of its own, which is
// freed whatever the outcome.
int odbc_exec(OdbcConnection& connection, std::u16string_view statement, std::string* diagnostic);
int odbc_commit(OdbcConnection& connection, std::string* diagnostic);
// Disconnects and frees the connection's handle (the handle is freed later,
// when the object goes, if the disconnect fails).
int odbc_disconnect(OdbcConnection& connection);
// The descriptions of the installed drivers.
int odbc_drivers(OdbcEnvironment& env, std::vector<std::u16string>* drivers);

// Pointer items of the handles, and back (nullptr for any other item).
xb::Item odbc_item(std::shared_ptr<OdbcEnvironment> env);
xb::Item odbc_item(std::shared_ptr<OdbcConnection> connection);
std::shared_ptr<OdbcEnvironment> odbc_environment_of(const xb::Item& item);
std::shared_ptr<OdbcConnection> odbc_connection_of(const xb::Item& item);

}  // namespace lexmere::procs
