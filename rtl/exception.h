// The runtime's common error type and the few descendants that name
// platform failures. Everything a library raises on purpose derives from
// Exception, so a boundary can catch "errors of the common error type"
// with one handler.
#pragma once

#include <exception>
#include <string>

namespace tarvel {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  ~Exception() override;
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// A text that does not convert to the type asked for.
class EConvertError : public Exception {
public:
  using Exception::Exception;
  ~EConvertError() override;
};

// A file that cannot be opened or created ("Cannot open file %s").
class EFOpenError : public Exception {
public:
  using Exception::Exception;
  ~EFOpenError() override;
};

// Misuse of a string list (index out of range, duplicates refused).
class EStringListError : public Exception {
public:
  using Exception::Exception;
  ~EStringListError() override;
};

// A position outside a list or collection, or another misuse of one.
class EListError : public Exception {
public:
  using Exception::Exception;
  ~EListError() override;
};

// An operation that a class only declares, called on an instance of it.
class EAbstractError : public Exception {
public:
  using Exception::Exception;
  ~EAbstractError() override;
};

// Misuse of the component model (duplicate or invalid names).
class EComponentError : public Exception {
public:
  using Exception::Exception;
  ~EComponentError() override;
};

// A date or time outside the range the date-time type can hold.
class EDateTimeError : public Exception {
public:
  using Exception::Exception;
  ~EDateTimeError() override;
};

// A shared library or one of its entry points that cannot be loaded.
class EDynLibError : public Exception {
public:
  using Exception::Exception;
  ~EDynLibError() override;
};

// A failure of a data set, a field or a database: a driver's diagnostics
// (with any password value masked), or a data set operation refused.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
  ~EDatabaseError() override;
};

}  // namespace tarvel
