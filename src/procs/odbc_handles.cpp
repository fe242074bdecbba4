/*
 * Wraps ODBC environment and connection handles in reference-counted structs whose destructors
 * release whatever is still held, so dropping the last shared pointer is enough to clean up. The
 * free functions allocate, connect, execute, commit, disconnect and enumerate drivers, each
 * checking the struct's null handle first and reporting the first diagnostic record into a caller
 * string on failure. Each connection holds a shared pointer to its environment, so the environment
 * object is destroyed only after every connection of it. Handles cross into script code as void
 * pointer items carrying a type tag, and come back only when the tag matches.
 */
#include "procs/odbc_handles.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <locale.h>

#include <cstring>

#include "procs/export_values.h"

// wide() reinterprets char16_t buffers as SQLWCHAR, so the build stops here if the two ever differ
// in size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is one UTF-16 unit");

namespace lexmere::procs {

// A null handle means "already freed"; odbc_deinit sets it so the destructor does not free the
// same handle twice.
struct OdbcEnvironment {
  SQLHENV handle = SQL_NULL_HENV;
  ~OdbcEnvironment() {
    if (handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handle);
  }
};

// connected is true only between a successful SQLDriverConnectW and a successful SQLDisconnect,
// and decides whether the destructor must roll back and disconnect before freeing.
struct OdbcConnection {
  SQLHDBC handle = SQL_NULL_HDBC;
  bool connected = false;
  std::shared_ptr<OdbcEnvironment> env;  // outlives its connections
  ~OdbcConnection() {
    if (handle == SQL_NULL_HDBC) return;
    if (connected) {
      // Uncommitted work is rolled back rather than left to the driver, since odbc_commit is the
      // only path here that commits.
      SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
      SQLDisconnect(handle);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
  }
};

namespace {

// handle_of compares these with strcmp, so an item matches by the tag's text, not by pointer
// identity.
constexpr const char* kEnvTag = "odbc_env";
constexpr const char* kDbcTag = "odbc_dbc";

// The ODBC API takes non-const pointers, hence the const_cast; the viewed string must outlive the
// call that receives the pointer.
SQLWCHAR* wide(std::u16string_view s) { return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(s.data())); }

// The first diagnostic record of a handle: "[SQLSTATE] message".
std::string diagnostic_of(SQLSMALLINT type, SQLHANDLE handle) {
  // Five SQLSTATE characters plus a terminator.
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLWCHAR message[1024] = {};
  SQLSMALLINT length = 0;
  // The buffer length is counted in characters; length receives the full message length even when
  // it did not fit.
  SQLRETURN rc = SQLGetDiagRecW(type, handle, 1, state, &native, message, 1024, &length);
  if (!SQL_SUCCEEDED(rc)) return "the driver gave no diagnostic";
  std::u16string st(reinterpret_cast<const char16_t*>(state), 5);
  // Clamped to the buffer less its terminator: a 1500-unit message gives length 1500 and n 1023.
  size_t n = std::min<size_t>(static_cast<size_t>(length < 0 ? 0 : length), 1023);
  std::u16string msg(reinterpret_cast<const char16_t*>(message), n);
  return "[" + utf8_from_ucs2(st) + "] " + utf8_from_ucs2(msg);
}

// The driver manager hands a driver without wide-character functions the
// statements converted to the character set of LC_CTYPE; under the C locale
// every character beyond ASCII would be lost. Connections are therefore made
// and used with a UTF-8 LC_CTYPE on this thread, whatever the process's
// locale is.
class Utf8Ctype {
 public:
  // If newlocale fails, locale_ stays null, nothing is switched and the ODBC calls run under the
  // thread's current locale.
  Utf8Ctype() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    // uselocale affects only the calling thread; previous_ keeps that thread's prior locale,
    // possibly LC_GLOBAL_LOCALE, for the destructor to restore.
    if (locale_) previous_ = uselocale(locale_);
  }
  ~Utf8Ctype() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  // Not copyable, so the locale is freed and the previous one restored exactly once.
  Utf8Ctype(const Utf8Ctype&) = delete;
  Utf8Ctype& operator=(const Utf8Ctype&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};

// Returns null for a non-pointer item or one with another tag; otherwise the result shares
// ownership with the item.
template <class T>
std::shared_ptr<T> handle_of(const xb::Item& item, const char* tag) {
  xb::PointerObj* p = item.asPointer();
  if (!p || std::strcmp(p->value.tag, tag) != 0) return nullptr;
  return std::static_pointer_cast<T>(p->value.ptr);
}

}  // namespace

// The struct is created before the allocation, so every failure path releases the handle through
// its destructor; *env is set only on full success.
int odbc_init(std::shared_ptr<OdbcEnvironment>* env) {
  auto e = std::make_shared<OdbcEnvironment>();
  Utf8Ctype utf8;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e->handle);
  if (!SQL_SUCCEEDED(rc)) {
    // Cleared so the destructor does not free a value the failed allocation may have left.
    e->handle = SQL_NULL_HENV;
    return rc;
  }
  // ODBC requires the version attribute on an environment before connection handles can be
  // allocated from it.
  rc = SQLSetEnvAttr(e->handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) return rc;  // e frees the handle
  *env = std::move(e);
  return rc;
}

// The handle is cleared only when freeing succeeds; on failure it stays, and the destructor tries
// again later.
int odbc_deinit(OdbcEnvironment& env) {
  if (env.handle == SQL_NULL_HENV) return kOdbcInvalidHandle;
  SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_ENV, env.handle);
  if (SQL_SUCCEEDED(rc)) env.handle = SQL_NULL_HENV;
  return rc;
}

int odbc_connect(std::u16string_view connection_string, const std::shared_ptr<OdbcEnvironment>& env,
                 std::shared_ptr<OdbcConnection>* connection, std::string* diagnostic) {
  // Refuses an environment already freed by odbc_deinit.
  if (!env || env->handle == SQL_NULL_HENV) return kOdbcInvalidHandle;
  auto c = std::make_shared<OdbcConnection>();
  c->env = env;
  Utf8Ctype utf8;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env->handle, &c->handle);
  if (!SQL_SUCCEEDED(rc)) {
    // Cleared so the destructor skips freeing; the diagnostic then comes from the environment, the
    // only valid handle.
    c->handle = SQL_NULL_HDBC;
    *diagnostic = diagnostic_of(SQL_HANDLE_ENV, env->handle);
    return rc;
  }
  std::u16string in(connection_string);
  SQLWCHAR out[2048];
  SQLSMALLINT out_length = 0;
  // No window handle and SQL_DRIVER_NOPROMPT; the completed connection string written to out is
  // not used.
  rc = SQLDriverConnectW(c->handle, nullptr, wide(in), static_cast<SQLSMALLINT>(in.size()), out, 2048, &out_length,
                         SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    *diagnostic = diagnostic_of(SQL_HANDLE_DBC, c->handle);
    return rc;  // c frees the handle
  }
  // Set only now, so a failed attempt's destructor frees the handle without rolling back or
  // disconnecting.
  c->connected = true;
  *connection = std::move(c);
  return rc;
}

int odbc_exec(OdbcConnection& connection, std::u16string_view statement, std::string* diagnostic) {
  // A connection freed by odbc_disconnect stays as an empty object, and later calls on it give -2.
  if (connection.handle == SQL_NULL_HDBC || !connection.connected) return kOdbcInvalidHandle;
  Utf8Ctype utf8;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // Each statement gets its own handle, so nothing from one statement carries over to the next.
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.handle, &stmt);
  if (!SQL_SUCCEEDED(rc)) {
    *diagnostic = diagnostic_of(SQL_HANDLE_DBC, connection.handle);
    return rc;
  }
  // The length is in characters; rc, including SQL_NO_DATA (100), is passed to the script
  // unchanged.
  rc = SQLExecDirectW(stmt, wide(statement), static_cast<SQLINTEGER>(statement.size()));
  // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) *diagnostic = diagnostic_of(SQL_HANDLE_STMT, stmt);
  // Freed only after the diagnostic has been read, since the record belongs to this handle.
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rc;
}

int odbc_commit(OdbcConnection& connection, std::string* diagnostic) {
  if (connection.handle == SQL_NULL_HDBC || !connection.connected) return kOdbcInvalidHandle;
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection.handle, SQL_COMMIT);
  if (!SQL_SUCCEEDED(rc)) *diagnostic = diagnostic_of(SQL_HANDLE_DBC, connection.handle);
  return rc;
}

// If SQLDisconnect fails, the handle and connected flag stay, and the destructor rolls back and
// disconnects again later.
int odbc_disconnect(OdbcConnection& connection) {
  if (connection.handle == SQL_NULL_HDBC) return kOdbcInvalidHandle;
  SQLRETURN rc = SQL_SUCCESS;
  if (connection.connected) {
    rc = SQLDisconnect(connection.handle);
    if (!SQL_SUCCEEDED(rc)) return rc;
    connection.connected = false;
  }
  SQLFreeHandle(SQL_HANDLE_DBC, connection.handle);
  // Cleared so the destructor skips it and later calls return -2.
  connection.handle = SQL_NULL_HDBC;
  return rc;
}

int odbc_drivers(OdbcEnvironment& env, std::vector<std::u16string>* drivers) {
  if (env.handle == SQL_NULL_HENV) return kOdbcInvalidHandle;
  // The first call asks for the first driver, each later one for the next, until SQL_NO_DATA or an
  // error ends the loop.
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  SQLRETURN rc;
  for (;;) {
    SQLWCHAR description[1024];
    SQLWCHAR attributes[1024];
    SQLSMALLINT description_length = 0, attributes_length = 0;
    rc = SQLDriversW(env.handle, direction, description, 1024, &description_length, attributes, 1024,
                     &attributes_length);
    if (!SQL_SUCCEEDED(rc)) break;
    size_t n = std::min<size_t>(static_cast<size_t>(description_length < 0 ? 0 : description_length), 1023);
    // Descriptions are appended to what drivers already holds; the attribute strings are
    // discarded.
    drivers->emplace_back(reinterpret_cast<const char16_t*>(description), n);
    direction = SQL_FETCH_NEXT;
  }
  // Running off the end of the list is success; an error keeps the drivers read before it and
  // returns its code.
  return rc == SQL_NO_DATA ? SQL_SUCCESS : rc;
}

// The type is erased to void; only the tag remembers whether the item is an environment or a
// connection.
xb::Item odbc_item(std::shared_ptr<OdbcEnvironment> env) {
  return xb::Item::pointer(xb::PointerValue{std::static_pointer_cast<void>(std::move(env)), kEnvTag});
}

xb::Item odbc_item(std::shared_ptr<OdbcConnection> connection) {
  return xb::Item::pointer(xb::PointerValue{std::static_pointer_cast<void>(std::move(connection)), kDbcTag});
}

std::shared_ptr<OdbcEnvironment> odbc_environment_of(const xb::Item& item) {
  return handle_of<OdbcEnvironment>(item, kEnvTag);
}

std::shared_ptr<OdbcConnection> odbc_connection_of(const xb::Item& item) {
  return handle_of<OdbcConnection>(item, kDbcTag);
}

}  // namespace lexmere::procs
