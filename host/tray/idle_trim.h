// Gives memory that the host and the server inside it no longer use back to
// the system each time the GUI thread runs out of events, so the process
// stays small between bursts of requests.
#pragma once

#include <QMetaObject>
#include <functional>

namespace tarvel {

// Returns freed heap pages to the system; does nothing where the C library
// cannot.
void TrimWorkingSet();

// Runs Trim whenever the thread's event queue runs empty, until Remove.
class TIdleTrimmer {
public:
  explicit TIdleTrimmer(std::function<void()> Trim = TrimWorkingSet) : FTrim(std::move(Trim)) {}
  ~TIdleTrimmer() { Remove(); }
  TIdleTrimmer(const TIdleTrimmer&) = delete;
  TIdleTrimmer& operator=(const TIdleTrimmer&) = delete;

  void Install();
  void Remove();
  bool Installed() const { return static_cast<bool>(FConnection); }

private:
  std::function<void()> FTrim;
  QMetaObject::Connection FConnection;
};

}  // namespace tarvel
