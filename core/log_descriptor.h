// The descriptor a log writes to. Connection threads write through it while
// a reload or a log rotation points it at another file, so the switch never
// leaves a writer with a closed or reused descriptor: a file replacing a file
// takes over the same descriptor number (dup2), and a descriptor that stops
// being used is kept open until Close.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace tarvel {

class TLogDescriptor {
public:
  // Fallback: the descriptor used before Point and after Close (-1: none).
  explicit TLogDescriptor(int Fallback) : FFallback(Fallback), FFd(Fallback) {}
  ~TLogDescriptor() { Close(); }
  TLogDescriptor(const TLogDescriptor&) = delete;
  TLogDescriptor& operator=(const TLogDescriptor&) = delete;

  // Target: -1 for none, a standard descriptor (0 to 2), or a file just
  // opened, which this object then owns.
  void Point(int Target);
  // Back to the fallback; only while nobody writes.
  void Close();
  int Fd() const { return FFd.load(std::memory_order_acquire); }

private:
  const int FFallback;
  std::atomic<int> FFd;
  std::mutex FLock;           // guards FOwned and FRetired; Point and Close come from several threads
  bool FOwned = false;        // FFd is a file this object opened
  std::vector<int> FRetired;  // replaced descriptors, closed by Close
};

}  // namespace tarvel
