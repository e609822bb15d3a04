/*
 * Reports service states through sd_notify; passing 0 keeps NOTIFY_SOCKET set for later calls.
 */
#include "host/service_notify.h"

#include <systemd/sd-daemon.h>

namespace tarvel {

void NotifyReady(const std::string& Status) { sd_notify(0, ("READY=1\nSTATUS=" + Status).c_str()); }

void NotifyStopping() { sd_notify(0, "STOPPING=1\nSTATUS=Stopping"); }

}  // namespace tarvel
