// Whole requests as a client sends them (request line, header block and
// whatever follows) through the real core engine: the request checks,
// framing, path decoding, routing, login, redirects and the parameter
// decoding of query and url-encoded body on the way into an extension's
// request record. The engine runs in this process on a loopback port with
// a small site; each input goes over a connection of its own, the client
// side then closes for writing and reads the answer to its end.
//
// A fault is: a crash or sanitizer report anywhere in the engine, an
// answer that does not start with a status line, a header line with a
// control byte in it (what a client sent reached a header), a second
// status line inside one header block, a connection the server never ends
// after the client has finished, and a server that no longer answers a
// plain request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/core_engine.h"
#include "tests/core/free_port.h"

namespace {

namespace fs = std::filesystem;

int gPort = 0;

[[noreturn]] void Fail(const char* What, std::string_view Answer) {
  std::fprintf(stderr, "request_head_fuzz: %s\n--- answer ---\n%.*s\n", What, int(Answer.size() > 2000 ? 2000 : Answer.size()),
               Answer.data());
  std::abort();
}

void WriteFile(const fs::path& Path, const std::string& Content) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Content;
}

// The site: a page, a folder (its redirect copies the query into a
// Location), an extension route and a password file for the login path.
void MakeSite(const fs::path& Root) {
  WriteFile(Root / "htdocs/index.html", "<h1>home</h1>");
  WriteFile(Root / "htdocs/folder/page.html", "<p>page</p>");
  WriteFile(Root / "htdocs/echo/page.echo", "");
  WriteFile(Root / "conf/users", "plain:secret\n");
  WriteFile(Root / "conf/httpd.conf",
            "[Server]\nListen=127.0.0.1\nPort=" + std::to_string(gPort) +
                "\nErrorLog=logs/error.log\nAccessLog=\nLogLevel=3\n"
                "MaxConnectionsPerIP=0\nMaxBodySize=65536\n"
                "[Extensions]\n.echo=ParamsEcho\n"
                "[Locations]\n/params/=ParamsEcho\n"
                "[Users]\nUserFile=conf/users\n");
}

// libFuzzer's time-out watch sends SIGALRM every second, which interrupts
// a blocking connect: the connection then completes on its own, and is
// waited for.
bool Connect(int Fd, const sockaddr_in& Address) {
  if (connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0) return true;
  if (errno != EINTR) return false;
  pollfd ready{Fd, POLLOUT, 0};
  while (poll(&ready, 1, 10000) < 0)
    if (errno != EINTR) return false;
  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(Fd, SOL_SOCKET, SO_ERROR, &error, &size);
  errno = error;
  return error == 0 && (ready.revents & POLLOUT);
}

// Sends Request on a connection of its own and returns all that comes
// back until the server ends the connection.
std::string Exchange(std::string_view Request) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) Fail("no socket", {});
  timeval wait{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  // The client closes first, so each of its ports waits a minute before it
  // can be used again: at hundreds of inputs a second one loopback address
  // runs out of ports. The source address goes round 1,024 of them.
  static unsigned connections = 0;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | (connections++ % 1024u + 1u));
  if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) Fail("no source address", {});
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(gPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!Connect(fd, address)) {
    std::fprintf(stderr, "request_head_fuzz: connect: %s\n", std::strerror(errno));
    Fail("server refuses connections", {});
  }
  // The server may answer and close before it has read everything (a
  // refused request): a write that fails then is no fault.
  for (size_t sent = 0; sent < Request.size();) {
    ssize_t n = send(fd, Request.data() + sent, Request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += size_t(n);
  }
  shutdown(fd, SHUT_WR);
  std::string answer;
  char buffer[16384];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) Fail("connection not ended 10 s after the client finished", answer);
    break;  // end of stream, or reset after a refusal
  }
  close(fd);
  return answer;
}

void CheckAnswer(std::string_view Answer) {
  if (Answer.empty()) return;  // closed without an answer: nothing complete was asked
  if (!Answer.starts_with("HTTP/1.")) Fail("answer without a status line", Answer);
  size_t end = Answer.find("\r\n\r\n");
  if (end == std::string_view::npos) Fail("header block without its end", Answer);
  std::string_view head = Answer.substr(0, end);
  size_t lineStart = 0;
  for (size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] != '\r') {
      unsigned char c = static_cast<unsigned char>(head[i]);
      if ((c < 0x20 && c != '\t') || c == 0x7f) Fail("control byte in a header line", Answer);
      continue;
    }
    if (i < head.size() && (i + 1 >= head.size() || head[i + 1] != '\n')) Fail("bare CR in the header block", Answer);
    if (lineStart > 0 && head.substr(lineStart).starts_with("HTTP/1.")) Fail("two status lines in one header block", Answer);
    lineStart = i + 2;
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tarvel-request-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gPort = tarvel::testing::FreePort();
  MakeSite(pattern);
  static std::string site = pattern;
  std::atexit([] { fs::remove_all(site); });
  setenv("TARVEL_ROOT", pattern, 1);
  // Lives as long as the process: the fuzzer ends it with exit().
  static auto* engine = new tarvel::TCoreEngine;
  if (!engine->Init(tarvel::kTarvelCoreCode)) {
    std::fprintf(stderr, "request_head_fuzz: the engine did not start; see %s/logs/error.log\n", pattern);
    std::abort();
  }
  engine->Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static unsigned runs = 0;
  CheckAnswer(Exchange(std::string_view(reinterpret_cast<const char*>(Data), Size)));
  // Now and then, whether an ordinary client is still served.
  if (++runs % 256 == 0) {
    std::string answer = Exchange("GET /params/x?a=1 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    if (!answer.starts_with("HTTP/1.1 200") || answer.find("Params=a=1") == std::string::npos)
      Fail("a plain request is no longer served", answer);
  }
  return 0;
}
