// What the status page reports: counted from every connection thread, kept
// by the engine across reloads.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarvel {

class TServerCounters {
public:
  TServerCounters() : FStarted(std::chrono::steady_clock::now()) {}

  void ConnectionOpened() { ++FConnections; }
  void ConnectionClosed() { --FConnections; }
  // An answer was queued: its status and the body bytes it sends.
  void Answered(int Status, uint64_t Bytes);
  // A call into a library begins, and ends (Failed: it answered 500 or threw).
  void ExtensionEntered(const std::string& Library);
  void ExtensionLeft(const std::string& Library, bool Failed);

  // The counters as "Name: value" lines, or as one JSON object.
  std::string Text(std::optional<size_t> Sessions) const;
  std::string Json(std::optional<size_t> Sessions) const;

private:
  struct TLibrary {
    uint64_t Requests = 0;
    uint64_t Failures = 0;
    int Active = 0;
    // A pool makes an instance only when every one it has is busy and
    // keeps it until unloaded, so it holds as many as ever ran at once.
    int Instances = 0;
  };
  struct TSnapshot {
    int64_t Uptime;
    int Connections;
    uint64_t Requests, Bytes;
    std::array<uint64_t, 5> Classes;
    std::map<std::string, TLibrary> Libraries;
  };
  TSnapshot Snapshot() const;

  const std::chrono::steady_clock::time_point FStarted;
  std::atomic<int> FConnections{0};
  std::atomic<uint64_t> FRequests{0};
  std::atomic<uint64_t> FBytes{0};
  std::array<std::atomic<uint64_t>, 5> FClasses{};  // 1xx to 5xx
  mutable std::mutex FLock;                        // guards FLibraries
  std::map<std::string, TLibrary> FLibraries;
};

}  // namespace tarvel
