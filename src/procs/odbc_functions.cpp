// The script-level ODBC functions. Each answers the ODBC return code of its
// last call (0 success, 1 success with information, negative an error; -2
// for an argument that is not a handle of the right kind). Handles are
// stored into by-reference parameters as pointer items.
#include "procs/odbc_functions.h"

#include "procs/export_values.h"
#include "procs/odbc_handles.h"
#include "runtime/core/registry.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

xb::Item code(int rc) { return xb::num(rc); }

// ODBC_INIT(@nEnv)
xb::Item fnOdbcInit(xb::Args& a) {
  std::shared_ptr<OdbcEnvironment> env;
  int rc = odbc_init(&env);
  a.setRef(0, env ? odbc_item(std::move(env)) : xb::Item());
  return code(rc);
}

// ODBC_CONNECT(cConnection, nEnv, @nDbc): the connection string is internal
// text, converted to UTF-16 for the driver manager.
xb::Item fnOdbcConnect(xb::Args& a) {
  std::shared_ptr<OdbcConnection> connection;
  std::string diagnostic;
  int rc = odbc_connect(text::lxm_to_ucs2(a.strAt(0)), odbc_environment_of(a[1]), &connection, &diagnostic);
  a.setRef(2, connection ? odbc_item(std::move(connection)) : xb::Item());
  return code(rc);
}

// ODBC_EXEC(nDbc, cStatement): the statement as UTF-16LE bytes.
xb::Item fnOdbcExec(xb::Args& a) {
  std::shared_ptr<OdbcConnection> connection = odbc_connection_of(a[0]);
  if (!connection) return code(kOdbcInvalidHandle);
  std::string_view bytes = a.strAt(1);
  std::u16string statement(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < statement.size(); ++i)
    statement[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  std::string diagnostic;
  return code(odbc_exec(*connection, statement, &diagnostic));
}

// ODBC_COMMIT(nEnv, nDbc)
xb::Item fnOdbcCommit(xb::Args& a) {
  std::shared_ptr<OdbcConnection> connection = odbc_connection_of(a[1]);
  if (!connection) return code(kOdbcInvalidHandle);
  std::string diagnostic;
  return code(odbc_commit(*connection, &diagnostic));
}

// ODBC_DISCONNECT(nDbc)
xb::Item fnOdbcDisconnect(xb::Args& a) {
  std::shared_ptr<OdbcConnection> connection = odbc_connection_of(a[0]);
  if (!connection) return code(kOdbcInvalidHandle);
  return code(odbc_disconnect(*connection));
}

// ODBC_DEINIT(nEnv)
xb::Item fnOdbcDeinit(xb::Args& a) {
  std::shared_ptr<OdbcEnvironment> env = odbc_environment_of(a[0]);
  if (!env) return code(kOdbcInvalidHandle);
  return code(odbc_deinit(*env));
}

// ODBC_DRIVERS(nEnv) -> the driver descriptions as internal text.
xb::Item fnOdbcDrivers(xb::Args& a) {
  std::vector<xb::Item> out;
  if (std::shared_ptr<OdbcEnvironment> env = odbc_environment_of(a[0])) {
    std::vector<std::u16string> drivers;
    odbc_drivers(*env, &drivers);
    for (const std::u16string& d : drivers) out.push_back(xb::str(text::utf8_to_lxm_new(utf8_from_ucs2(d))));
  }
  return xb::Item::array(std::move(out));
}

}  // namespace

void register_odbc_functions() {
  static const xb::FuncDef defs[] = {
      {"ODBC_INIT", fnOdbcInit, xb::kSideEffect},
      {"ODBC_CONNECT", fnOdbcConnect, xb::kSideEffect},
      {"ODBC_EXEC", fnOdbcExec, xb::kSideEffect},
      {"ODBC_COMMIT", fnOdbcCommit, xb::kSideEffect},
      {"ODBC_DISCONNECT", fnOdbcDisconnect, xb::kSideEffect},
      {"ODBC_DEINIT", fnOdbcDeinit, xb::kSideEffect},
      {"ODBC_DRIVERS", fnOdbcDrivers, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
