// The exceptions that carry control flow through a running script tree.
//
// "exit", "break", "continue" and a stop request unwind from deep inside
// nested call nodes to the loop or run that handles them. They carry no text,
// so throwing one costs no formatting; each is caught in exactly one kind of
// place (the loop functions, the call node, Execute).
#pragma once

#include <string>

#include "rtl/exception.h"
#include "script/engine/source_pos.h"

namespace tarvel {

// Ends the run successfully (the function "exit").
class EExit : public Exception {
public:
  EExit() : Exception(std::string()) {}
  ~EExit() override;
};

// Leaves the innermost loop (the function "break").
class EBreak : public Exception {
public:
  EBreak() : Exception(std::string()) {}
  ~EBreak() override;
};

// Goes on with the next iteration of the innermost loop ("continue").
class EContinue : public Exception {
public:
  EContinue() : Exception(std::string()) {}
  ~EContinue() override;
};

// Raised by a call node when the host has asked the run to stop; the same
// node turns it into the run-time message "Script stopped.".
class EStop : public Exception {
public:
  EStop() : Exception(std::string()) {}
  ~EStop() override;
};

// Raised by "forward" with the script's text; the call node that sees it
// adds its own position and raises EForward.
class EForwardException : public Exception {
public:
  using Exception::Exception;
  ~EForwardException() override;
};

// A forwarded message on its way out of Execute to the engine's caller.
class EForward : public Exception {
public:
  EForward(std::string message, const TSourcePos& pos) : Exception(std::move(message)), Pos(pos) {}
  ~EForward() override;
  TSourcePos Pos;
};

// Inside a catch handler: rethrows the exception being handled if nodes let
// it pass unchanged (the signal of a recorded message, exit, break,
// continue, a forwarded message, and EStop when passStop is set); returns
// for anything else.
void RethrowIfPassing(bool passStop);

}  // namespace tarvel
