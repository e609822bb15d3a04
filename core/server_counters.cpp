/*
 * Counts answers in atomics and extension calls per library under one lock, then renders both as
 * text or JSON. Text and Json format a copy taken by Snapshot, so FLock is held only while the
 * library map is copied. The atomics are read one after another, so answers counted meanwhile may
 * show in one total and not in another. Each ExtensionEntered needs one ExtensionLeft with the
 * same Library, or the active and free figures drift.
 */
#include "core/server_counters.h"

#include "core/json_text.h"

namespace tarvel {

void TServerCounters::Answered(int Status, uint64_t Bytes) {
  ++FRequests;
  FBytes += Bytes;
  // Status 404 gives 404 / 100 - 1 = 3, the 4xx slot. A status outside 100 to 599 counts as a
  // request but has no class, which keeps the index within the five slots.
  if (Status >= 100 && Status <= 599) ++FClasses[static_cast<size_t>(Status / 100 - 1)];
}

void TServerCounters::ExtensionEntered(const std::string& Library) {
  std::lock_guard<std::mutex> hold(FLock);
  // The first call into a library creates its entry here, with all counts zero.
  TLibrary& library = FLibraries[Library];
  ++library.Requests;
  // Instances is the highest Active so far: enter, enter, leave, enter makes Active 1, 2, 1, 2 and
  // Instances 1, 2, 2, 2.
  if (++library.Active > library.Instances) library.Instances = library.Active;
}

void TServerCounters::ExtensionLeft(const std::string& Library, bool Failed) {
  std::lock_guard<std::mutex> hold(FLock);
  TLibrary& library = FLibraries[Library];
  // Instances stays as it is, so the call that ended now shows as one more free.
  --library.Active;
  if (Failed) ++library.Failures;
}

TServerCounters::TSnapshot TServerCounters::Snapshot() const {
  TSnapshot shot;
  shot.Uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - FStarted).count();
  shot.Connections = FConnections;
  shot.Requests = FRequests;
  shot.Bytes = FBytes;
  for (size_t i = 0; i < FClasses.size(); ++i) shot.Classes[i] = FClasses[i];
  std::lock_guard<std::mutex> hold(FLock);
  shot.Libraries = FLibraries;
  return shot;
}

std::string TServerCounters::Text(std::optional<size_t> Sessions) const {
  TSnapshot shot = Snapshot();
  std::string text = "Uptime: " + std::to_string(shot.Uptime) + "\nConnectionsOpen: " +
                     std::to_string(shot.Connections) + "\nRequests: " + std::to_string(shot.Requests) +
                     "\nBytesSent: " + std::to_string(shot.Bytes) + "\n";
  for (size_t i = 0; i < shot.Classes.size(); ++i)
    text += "Status" + std::to_string(i + 1) + "xx: " + std::to_string(shot.Classes[i]) + "\n";
  text += "Sessions: " + (Sessions ? std::to_string(*Sessions) : "unknown") + "\n";
  for (const auto& [name, library] : shot.Libraries)
    text += "Extension " + name + ": requests=" + std::to_string(library.Requests) +
            " failures=" + std::to_string(library.Failures) + " active=" + std::to_string(library.Active) +
            " free=" + std::to_string(library.Instances - library.Active) + "\n";
  return text;
}

std::string TServerCounters::Json(std::optional<size_t> Sessions) const {
  TSnapshot shot = Snapshot();
  std::string json = "{\"uptime\":" + std::to_string(shot.Uptime) +
                     ",\"connections_open\":" + std::to_string(shot.Connections) +
                     ",\"requests\":" + std::to_string(shot.Requests) + ",\"bytes_sent\":" + std::to_string(shot.Bytes) +
                     ",\"status\":{";
  for (size_t i = 0; i < shot.Classes.size(); ++i)
    json += (i ? ",\"" : "\"") + std::to_string(i + 1) + "xx\":" + std::to_string(shot.Classes[i]);
  json += "},\"sessions\":" + (Sessions ? std::to_string(*Sessions) : "null") + ",\"extensions\":{";
  bool first = true;
  for (const auto& [name, library] : shot.Libraries) {
    // The name gets no quotes here, unlike the fixed keys, so JsonString has to supply them.
    json += (first ? "" : ",") + JsonString(name) + ":{\"requests\":" + std::to_string(library.Requests) +
            ",\"failures\":" + std::to_string(library.Failures) + ",\"active\":" + std::to_string(library.Active) +
            ",\"free\":" + std::to_string(library.Instances - library.Active) + "}";
    first = false;
  }
  return json + "}}\n";
}

}  // namespace tarvel
