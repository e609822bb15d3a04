// Telling a service manager (systemd with Type=notify) how the server is
// doing. Without one (no NOTIFY_SOCKET in the environment) every call does
// nothing, so the console mode behaves the same either way.
#pragma once

#include <string>

namespace tarvel {

// The server accepts connections; Status is shown by `systemctl status`.
void NotifyReady(const std::string& Status);
// The server has begun to stop.
void NotifyStopping();

}  // namespace tarvel
