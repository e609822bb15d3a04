/*
 * Wraps ODBC handles and turns failed calls into EDatabaseError. Check collects the driver's
 * messages through Diagnostics, which passes them through MaskPasswords, so a connection string
 * quoted by a driver does not show its password values. THandle reports its own allocation
 * failures the same way where a parent handle exists to ask.
 */
#include "db/odbc_api.h"

#include <algorithm>

#include "rtl/text.h"

namespace tarvel::odbc {

namespace {

// The next "PWD=" or "PASSWORD=" at or after From; npos when none.
size_t NextPasswordKey(const std::string& Upper, size_t From, size_t& KeyLength) {
  // npos is the largest size_t, so a key that is missing loses the comparison, and npos comes back
  // when both are.
  size_t pwd = Upper.find("PWD=", From), password = Upper.find("PASSWORD=", From);
  KeyLength = pwd <= password ? 4 : 9;
  return pwd <= password ? pwd : password;
}

// Where an attribute value starting at From ends: at the next ";", or
// after the closing brace of a braced value (in which "}}" is one "}").
size_t ValueEnd(const std::string& Text, size_t From) {
  if (From >= Text.size() || Text[From] != '{') return std::min(Text.find(';', From), Text.size());
  // Stepping by 2 skips a doubled brace: in "{a}}b};" the pair at 2 is passed over and the brace
  // at 5 ends the value at 6. A value never closed runs to the end of the text.
  for (size_t at = From + 1; (at = Text.find('}', at)) != std::string::npos; at += 2)
    if (at + 1 >= Text.size() || Text[at + 1] != '}') return at + 1;
  return Text.size();
}

}  // namespace

// "Pwd=abc;UID=x" becomes "Pwd=***;UID=x". Keys are found in the upper-case copy but the text is
// cut from the original at the same positions, so UpperCase must not change the length.
std::string MaskPasswords(std::string_view Text) {
  std::string upper = UpperCase(Text), result;
  size_t from = 0, keyLength = 0;
  for (size_t at; (at = NextPasswordKey(upper, from, keyLength)) != std::string::npos;) {
    size_t end = ValueEnd(upper, at + keyLength);
    result.append(Text.substr(from, at + keyLength - from)).append("***");
    // The search resumes behind the value, so a "PWD=" inside a braced password is not taken for
    // another key.
    from = end;
  }
  return result.append(Text.substr(from));
}

std::string Diagnostics(SQLSMALLINT HandleType, SQLHANDLE Handle) {
  std::string text;
  // An SQLSTATE has five characters, plus the terminating null.
  SQLCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // ODBC numbers diagnostic records from 1 and returns SQL_NO_DATA past the last one, which ends
  // the loop.
  for (SQLSMALLINT record = 1;
       Succeeded(SQLGetDiagRec(HandleType, Handle, record, state, &native, message,
                               sizeof message, &length));
       ++record) {
    if (!text.empty()) text += "\n";
    text += "[" + std::string(reinterpret_cast<char*>(state)) + "] " +
            std::string(reinterpret_cast<char*>(message));
  }
  return MaskPasswords(text.empty() ? "no diagnostics" : text);
}

void Check(SQLRETURN Result, SQLSMALLINT HandleType, SQLHANDLE Handle, std::string_view Action) {
  if (Succeeded(Result)) return;
  // An invalid handle has no diagnostic records to read.
  std::string reason = Result == SQL_INVALID_HANDLE ? "invalid handle"
                                                    : Diagnostics(HandleType, Handle);
  throw EDatabaseError(std::string(Action) + " failed: " + reason);
}

THandle::THandle(SQLSMALLINT Type, SQLHANDLE Parent) : FType(Type) {
  SQLRETURN result = SQLAllocHandle(Type, Parent, &FHandle);
  if (!Succeeded(result)) {
    FHandle = SQL_NULL_HANDLE;
    if (Parent != SQL_NULL_HANDLE) {
      // The failed handle does not exist, so ODBC leaves the diagnostics on its parent: the
      // environment for a connection, the connection for a statement.
      SQLSMALLINT parentType = Type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
      Check(result, parentType, Parent, "Allocating an ODBC handle");
    }
    // Reached only without a parent, as for an environment, because Check throws for a failed
    // result.
    throw EDatabaseError("Allocating an ODBC handle failed");
  }
}

void THandle::Reset() {
  if (FHandle != SQL_NULL_HANDLE) SQLFreeHandle(FType, FHandle);
  // Clearing the handle makes a second Reset do nothing instead of freeing it twice.
  FHandle = SQL_NULL_HANDLE;
}

}  // namespace tarvel::odbc
