/*
 * Uses a lock to tell the first copy from later ones and lets the two exchange one-line messages
 * over a local socket. Check leads either to Listen, whose peers reach Read through Accept, or to
 * Announce, which posts wparam 1 once connected and reads the reply. Both directions meet in Read
 * and InstanceMessage. The work hangs on Qt signals, so this thread needs a running event loop for
 * messages to be handled.
 */
#include "host/tray/instance_guard.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace tarvel {

namespace {

QString Path(const std::string& Text) { return QString::fromStdString(Text); }

// "TRV.TARVEL <wparam> <lparam>"; false for any other line.
bool ParseInstanceMessage(const std::string& Line, int& WParam, std::string& LParam) {
  std::istringstream fields(Line);
  std::string name, wparam, rest;
  // Exactly three fields pass: a fourth word makes the extraction into rest succeed, and the line
  // is refused.
  if (!(fields >> name >> wparam >> LParam) || fields >> rest || name != kInstanceName) return false;
  auto [end, error] = std::from_chars(wparam.data(), wparam.data() + wparam.size(), WParam);
  // Both tests are needed, since from_chars reads 1 from "1x" without an error but stops before
  // the end.
  return error == std::errc() && end == wparam.data() + wparam.size();
}

}  // namespace

std::string UniqueInstanceName(unsigned Uid, const std::string& Display) {
  std::string display = Display;
  size_t colon = display.rfind(':');
  // The search starts at the last colon, so dots in a host name survive: "box.lan:0.1" becomes
  // "box.lan:0". A name without a colon, such as "wayland-0", is not cut.
  size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  if (colon != std::string::npos && dot != std::string::npos) display.erase(dot);
  for (char& c : display)
    if (!isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '.' && c != '-') c = '_';
  return std::string(kInstanceName) + "-" + std::to_string(Uid) + "-" + display;
}

std::string CurrentInstanceName() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset.
  if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
  return UniqueInstanceName(getuid(), display ? display : "");
}

TInstanceGuard::TInstanceGuard(std::string Folder, std::string Name, std::string Identity, TEvents Events)
    : FFolder(std::move(Folder)), FName(std::move(Name)), FIdentity(std::move(Identity)),
      FEvents(std::move(Events)) {}

TInstanceGuard::~TInstanceGuard() {
  // The lock goes last. If it were free earlier, a new copy could create its socket file just
  // before this one's closing removed it.
  FAnnouncement.reset();
  FServer.reset();  // closing removes the socket file
  FLock.Release();
}

bool TInstanceGuard::Check() {
  if (FLock.TryAcquire(FFolder + "/" + FName + ".lock")) {
    Listen();
    return true;
  }
  Announce();
  return false;
}

void TInstanceGuard::Listen() {
  // Holding the lock means no copy is running, so a socket found here was
  // left by one that was killed.
  QLocalServer::removeServer(Path(SocketPath()));
  FServer = std::make_unique<QLocalServer>();
  // Set before listen, which applies the option when it creates the socket; it limits access to
  // the same user.
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(FServer.get(), &QLocalServer::newConnection, [this] { Accept(); });
  FServer->listen(Path(SocketPath()));
}

void TInstanceGuard::Announce() {
  FAnnouncement = std::make_unique<QLocalSocket>();
  QLocalSocket* socket = FAnnouncement.get();
  // The handlers are attached before connectToServer, because a local connection may complete
  // inside that call.
  QObject::connect(socket, &QLocalSocket::connected, [this, socket] { Post(socket, 1, FIdentity); });
  QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] { Read(socket); });
  socket->connectToServer(Path(SocketPath()));
}

void TInstanceGuard::Accept() {
  while (QLocalSocket* peer = FServer->nextPendingConnection()) {
    QObject::connect(peer, &QLocalSocket::readyRead, [this, peer] { Read(peer); });
    // Deletion is deferred because abort in Read can raise this signal while the peer is still in
    // use there.
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
  }
}

void TInstanceGuard::Read(QLocalSocket* Peer) {
  while (Peer->canReadLine()) {
    // The extra byte leaves room for the newline: 256 characters and "\n" fit, while a longer line
    // comes back cut, without its newline, and the peer is dropped.
    QByteArray line = Peer->readLine(kMaxInstanceLine + 1);
    if (!line.endsWith('\n')) return Peer->abort();
    int wparam = 0;
    std::string lparam;
    // Other lines are not instance messages; nothing here handles them.
    if (ParseInstanceMessage(line.trimmed().toStdString(), wparam, lparam)) InstanceMessage(wparam, lparam, Peer);
  }
  // Catches a peer that keeps sending without ending a line, which canReadLine would not show.
  if (Peer->bytesAvailable() > kMaxInstanceLine) Peer->abort();
}

int TInstanceGuard::InstanceMessage(int WParam, const std::string& LParam, QLocalSocket* From) {
  if (WParam == 1) {
    if (FEvents.Restore) FEvents.Restore();
    if (From) Post(From, 2, FEvents.MainWindow ? FEvents.MainWindow() : "0");
  } else if (WParam == 2) {
    // Comes before Terminate, so the request is made while this copy is still running.
    if (FEvents.BringToForeground) FEvents.BringToForeground(LParam);
    if (FEvents.Terminate) FEvents.Terminate();
  }
  return 0;
}

void TInstanceGuard::Post(QLocalSocket* Peer, int WParam, const std::string& LParam) {
  // An empty lparam is sent as "0" because the parser insists on three fields: wparam 2 with no
  // text gives "TRV.TARVEL 2 0".
  std::string line = std::string(kInstanceName) + " " + std::to_string(WParam) + " " + (LParam.empty() ? "0" : LParam) + "\n";
  Peer->write(line.data(), static_cast<qint64>(line.size()));
  Peer->flush();
}

}  // namespace tarvel
