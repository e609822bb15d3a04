// Whether the host can live in a notification area here. Qt ends the
// process when it cannot reach a display, so the question is asked in a
// short-lived child process, before this process creates its application.
#pragma once

namespace tarvel {

enum class TDesktop { Ready, NoDisplay, NoTray };

TDesktop ProbeDesktop();

}  // namespace tarvel
