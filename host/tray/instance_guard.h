// Keeps a second copy of the host from running beside the first, per user
// and display. The first copy holds a lock and listens on a local socket;
// a later copy finds the lock taken and announces itself on the socket
// instead. The two copies then talk in instance messages, one text line
// each: "TRV.TARVEL <wparam> <lparam>".
//
//   new copy -> running copy:  wparam 1, lparam = the new copy's identity
//   running copy -> new copy:  wparam 2, lparam = the running copy's main window
//
// Every message is posted: no copy waits for the other, and a new copy that
// hears nothing goes on starting as if it were the first.
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <functional>
#include <memory>
#include <string>

#include "host/tray/instance_lock.h"

namespace tarvel {

inline constexpr const char* kInstanceName = "TRV.TARVEL";
// Longest instance message line accepted; a peer sending more is dropped.
inline constexpr int kMaxInstanceLine = 256;

// kInstanceName made unique per user and display, e.g. "TRV.TARVEL-1000-:0".
// The screen number is dropped (":0.1" is display ":0"), and characters that
// do not belong in a file name become "_".
std::string UniqueInstanceName(unsigned Uid, const std::string& Display);
// The name for this process's user and display.
std::string CurrentInstanceName();

class TInstanceGuard {
public:
  struct TEvents {
    // A new copy announced itself: come back from the minimised state.
    std::function<void()> Restore;
    // The identity this copy replies with: its main window.
    std::function<std::string()> MainWindow;
    // The running copy replied: ask it to come to the foreground.
    std::function<void(const std::string& Window)> BringToForeground;
    // End the application; the reply of the running copy asks for it.
    std::function<void()> Terminate;
  };

  // Folder holds the lock file and the socket, Name is the unique instance
  // name, Identity what this copy announces itself with.
  TInstanceGuard(std::string Folder, std::string Name, std::string Identity, TEvents Events);
  // Process end: stops listening (removing the socket) and drops the lock.
  ~TInstanceGuard();

  // The instance check. Returns true when this is the first copy; it then
  // holds the lock and listens (a socket a killed copy left behind is
  // replaced). Otherwise it announces itself to the running copy. Failing
  // to listen is not reported: start-up goes on either way.
  bool Check();
  bool FirstCopy() const { return FLock.Held(); }
  bool Listening() const { return FServer && FServer->isListening(); }
  std::string SocketPath() const { return FFolder + "/" + FName + ".socket"; }

  // Handles one instance message that came in on From (null when there is
  // no one to reply to). Any wparam but 1 and 2 is ignored. Always 0.
  int InstanceMessage(int WParam, const std::string& LParam, QLocalSocket* From);

private:
  void Listen();
  void Announce();
  void Accept();
  void Read(QLocalSocket* Peer);
  static void Post(QLocalSocket* Peer, int WParam, const std::string& LParam);

  std::string FFolder;
  std::string FName;
  std::string FIdentity;
  TEvents FEvents;
  TInstanceLock FLock;
  std::unique_ptr<QLocalServer> FServer;        // first copy only
  std::unique_ptr<QLocalSocket> FAnnouncement;  // later copies only
};

}  // namespace tarvel
