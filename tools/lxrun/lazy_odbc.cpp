// lxrun opens the ODBC driver manager (unixODBC, and with it libltdl) on the
// first call into it, not at every start: only the ODBC functions and
// ODBCCOPY need it (lazy_library.h).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "lazy_library.h"

namespace {

// Names the driver manager in the message printed when it cannot be loaded or lacks a function;
// either failure ends the run with status 1.
constexpr const char* kOdbc = "ODBC driver manager";

void* odbcLibrary() {
  static void* const handle = lxrun::openLibrary("libodbc.so.2", kOdbc);
  return handle;
}

}  // namespace

#define LXRUN_FORWARD_ODBC(result, name, params, args) LXRUN_FORWARD_FROM(odbcLibrary, kOdbc, result, name, params, args)

// Each parameter list must match the declaration in the ODBC headers, because decltype(&name)
// takes the forwarded function's type from that declaration.
LXRUN_FORWARD_ODBC(SQLRETURN, SQLAllocHandle, (SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle), (HandleType, InputHandle, OutputHandle))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLDisconnect, (SQLHDBC ConnectionHandle), (ConnectionHandle))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLDriverConnectW, (SQLHDBC hdbc, SQLHWND hwnd, SQLWCHAR* szConnStrIn, SQLSMALLINT cbConnStrIn, SQLWCHAR* szConnStrOut, SQLSMALLINT cbConnStrOutMax, SQLSMALLINT* pcbConnStrOut, SQLUSMALLINT fDriverCompletion), (hdbc, hwnd, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax, pcbConnStrOut, fDriverCompletion))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLDriversW, (SQLHENV henv, SQLUSMALLINT fDirection, SQLWCHAR* szDriverDesc, SQLSMALLINT cbDriverDescMax, SQLSMALLINT* pcbDriverDesc, SQLWCHAR* szDriverAttributes, SQLSMALLINT cbDrvrAttrMax, SQLSMALLINT* pcbDrvrAttr), (henv, fDirection, szDriverDesc, cbDriverDescMax, pcbDriverDesc, szDriverAttributes, cbDrvrAttrMax, pcbDrvrAttr))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLEndTran, (SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType), (HandleType, Handle, CompletionType))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLExecDirectW, (SQLHSTMT hstmt, SQLWCHAR* szSqlStr, SQLINTEGER cbSqlStr), (hstmt, szSqlStr, cbSqlStr))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLFreeHandle, (SQLSMALLINT HandleType, SQLHANDLE Handle), (HandleType, Handle))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLGetDiagRecW, (SQLSMALLINT fHandleType, SQLHANDLE handle, SQLSMALLINT iRecord, SQLWCHAR* szSqlState, SQLINTEGER* pfNativeError, SQLWCHAR* szErrorMsg, SQLSMALLINT cbErrorMsgMax, SQLSMALLINT* pcbErrorMsg), (fHandleType, handle, iRecord, szSqlState, pfNativeError, szErrorMsg, cbErrorMsgMax, pcbErrorMsg))
LXRUN_FORWARD_ODBC(SQLRETURN, SQLSetEnvAttr, (SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value, SQLINTEGER StringLength), (EnvironmentHandle, Attribute, Value, StringLength))
