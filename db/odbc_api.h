// The thin layer over the ODBC driver manager that the database components
// share: handle ownership and turning diagnostics into errors.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <utility>

#include "rtl/exception.h"

namespace tarvel {

namespace odbc {

// Drivers echo connection strings in their messages; never let a password
// out: every "PWD=..." or "PASSWORD=..." value, up to the next ";",
// becomes "***".
std::string MaskPasswords(std::string_view Text);

// The diagnostic records of a handle as "[SQLSTATE] message" lines.
std::string Diagnostics(SQLSMALLINT HandleType, SQLHANDLE Handle);

// Raises EDatabaseError "<Action> failed: <diagnostics>" unless Result
// reports success (with or without information).
void Check(SQLRETURN Result, SQLSMALLINT HandleType, SQLHANDLE Handle, std::string_view Action);

inline bool Succeeded(SQLRETURN Result) {
  return Result == SQL_SUCCESS || Result == SQL_SUCCESS_WITH_INFO;
}

// One ODBC handle, freed when the object goes.
class THandle {
public:
  THandle() = default;
  // Allocates a handle of Type below Parent (SQL_NULL_HANDLE for an environment).
  THandle(SQLSMALLINT Type, SQLHANDLE Parent);
  ~THandle() { Reset(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  THandle(THandle&& Other) noexcept { *this = std::move(Other); }
  THandle& operator=(THandle&& Other) noexcept {
    std::swap(FType, Other.FType);
    std::swap(FHandle, Other.FHandle);
    return *this;
  }

  SQLHANDLE Get() const { return FHandle; }
  SQLSMALLINT Type() const { return FType; }
  explicit operator bool() const { return FHandle != SQL_NULL_HANDLE; }
  void Reset();

private:
  SQLSMALLINT FType = 0;
  SQLHANDLE FHandle = SQL_NULL_HANDLE;
};

}  // namespace odbc
}  // namespace tarvel
