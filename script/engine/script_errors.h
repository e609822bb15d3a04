// The engine's own exception classes that more than one part of the engine
// raises or catches.
#pragma once

#include "rtl/exception.h"

namespace tarvel {

// The signal that a stop error, a run-time error or a failure has just been
// recorded in the message list. It carries no text: the message is already
// in the list, and the engine's compile or run operation catches it.
class EScriptError : public Exception {
public:
  EScriptError() : Exception(std::string()) {}
  ~EScriptError() override;
};

// A run-time error with its message. The call node that sees it turns it
// into a run-time message at its own position.
class ERTE : public Exception {
public:
  using Exception::Exception;
  ~ERTE() override;
};

}  // namespace tarvel
