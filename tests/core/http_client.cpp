/*
 * Sends test requests in two ways: through one libcurl handle, and as raw bytes over a loopback
 * socket. Options set on the handle persist, so the setup methods shape the requests that follow
 * them. Get, Head and Post all end in Perform, which points the two callbacks at a fresh reply and
 * turns a curl failure into error text instead of throwing. The raw side shares one read loop with
 * a deadline, and its callers differ in what ends it.
 */
#include "tests/core/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "rtl/text.h"

namespace tarvel::testing {

namespace {

size_t TakeBody(char* Data, size_t Size, size_t Count, void* Reply) {
  // curl hands over the body in pieces without a closing zero, so the size decides. Returning a
  // number other than the size passed in would make curl abort the transfer.
  static_cast<THttpReply*>(Reply)->Body.append(Data, Size * Count);
  return Size * Count;
}

size_t TakeHeader(char* Data, size_t Size, size_t Count, void* Reply) {
  std::string line(Data, Size * Count);
  // A status line such as "HTTP/1.1 200 OK" and the blank end line have no colon and are skipped.
  // Splitting at the first colon keeps later ones in the value, as in a date's "08:49:37".
  std::string::size_type colon = line.find(':');
  if (colon != std::string::npos)
    static_cast<THttpReply*>(Reply)->Headers.emplace(LowerCase(line.substr(0, colon)),
                                                     Trim(line.substr(colon + 1)));
  return Size * Count;
}

}  // namespace

std::string THttpReply::Header(const std::string& Name) const {
  // The keys were stored in lower case, so Name must be lower case too: "Location" finds nothing.
  auto it = Headers.find(Name);
  return it == Headers.end() ? std::string() : it->second;
}

THttpClient::THttpClient(int Port) : FCurl(curl_easy_init()), FBase("http://127.0.0.1:" + std::to_string(Port)) {
  if (!FCurl) throw std::runtime_error("curl_easy_init failed");
  curl_easy_setopt(FCurl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(FCurl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, TakeBody);
  curl_easy_setopt(FCurl, CURLOPT_HEADERFUNCTION, TakeHeader);
}

THttpClient::~THttpClient() {
  curl_slist_free_all(FHeaders);
  curl_easy_cleanup(FCurl);
}

void THttpClient::UseTls(const std::string& CaFile, long MaxVersion) {
  FBase.replace(0, 4, "https");
  curl_easy_setopt(FCurl, CURLOPT_CAINFO, CaFile.c_str());
  if (MaxVersion == 0) return;
  // The CURL_SSLVERSION_MAX_ values sit in the upper 16 bits, so OR joins the cap and the lowest
  // version in one number.
  curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_0 | MaxVersion);
  curl_easy_setopt(FCurl, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:@SECLEVEL=0");
}

void THttpClient::BindLocal(const std::string& Address) {
  // The prefix makes curl read the rest as an address or host name, not as an interface name.
  std::string local = "host!" + Address;
  curl_easy_setopt(FCurl, CURLOPT_INTERFACE, local.c_str());
}

void THttpClient::KeepCookies() { curl_easy_setopt(FCurl, CURLOPT_COOKIEFILE, ""); }

void THttpClient::SetCredentials(const std::string& User, const std::string& Password) {
  curl_easy_setopt(FCurl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(FCurl, CURLOPT_USERNAME, User.c_str());
  curl_easy_setopt(FCurl, CURLOPT_PASSWORD, Password.c_str());
}

void THttpClient::AddHeader(const std::string& Line) {
  // curl keeps the pointer, not a copy, so the list must live until the destructor frees it.
  FHeaders = curl_slist_append(FHeaders, Line.c_str());
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
}

void THttpClient::SetUserAgent(const std::string& Agent) {
  curl_easy_setopt(FCurl, CURLOPT_USERAGENT, Agent.c_str());
}

THttpReply THttpClient::Get(const std::string& Target) {
  curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
  return Perform(Target);
}

THttpReply THttpClient::Head(const std::string& Target) {
  curl_easy_setopt(FCurl, CURLOPT_NOBODY, 1L);
  THttpReply reply = Perform(Target);
  curl_easy_setopt(FCurl, CURLOPT_NOBODY, 0L);
  return reply;
}

THttpReply THttpClient::Post(const std::string& Target, const std::string& Body,
                             const std::string& ContentType) {
  curl_easy_setopt(FCurl, CURLOPT_POST, 1L);
  // The size is set before the copy, so curl copies that many bytes and a body with a zero byte
  // inside is sent whole.
  curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(Body.size()));
  curl_easy_setopt(FCurl, CURLOPT_COPYPOSTFIELDS, Body.c_str());
  curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + ContentType).c_str());
  // This list stands in for the one from AddHeader, whose lines are therefore not sent with a
  // Post. The old list goes back before this one is freed, or curl would hold a dangling pointer.
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, headers);
  THttpReply reply = Perform(Target);
  curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
  curl_slist_free_all(headers);
  return reply;
}

THttpReply THttpClient::Perform(const std::string& Target) {
  THttpReply reply;
  std::string url = FBase + Target;
  curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(FCurl, CURLOPT_HEADERDATA, &reply);
  CURLcode code = curl_easy_perform(FCurl);
  if (code != CURLE_OK) {
    // Status stays 0 on any curl error, even when part of the body has already arrived.
    reply.Error = curl_easy_strerror(code);
    return reply;
  }
  curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &reply.Status);
  return reply;
}

int ConnectLoopback(int Port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(Port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Reads into Received until Done says so (true), or the peer closes or
// Milliseconds pass (false); *Closed tells which of the two.
template <class F>
bool ReadUntil(int Fd, int Milliseconds, std::string& Received, bool& Closed, F Done) {
  // The end time is fixed once, so a peer that sends a byte at a time cannot stretch the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  char buffer[4096];
  Closed = false;
  // Done is asked before the first read, so text already in Received succeeds without touching the
  // socket.
  while (!Done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{Fd, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      Closed = true;
      return false;
    }
    Received.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WaitForClose(int Fd, int Milliseconds, std::string* Received) {
  std::string ignored;
  bool closed = false;
  ReadUntil(Fd, Milliseconds, Received ? *Received : ignored, closed, [] { return false; });
  return closed;
}

bool WaitForText(int Fd, const std::string& Text, int Milliseconds, std::string& Received) {
  bool closed = false;
  // The whole of Received is searched after each read, so Text is found even when it arrives split
  // over two.
  return ReadUntil(Fd, Milliseconds, Received, closed,
                   [&] { return Received.find(Text) != std::string::npos; });
}

std::string RawExchange(int Port, const std::string& Request, int Milliseconds) {
  int fd = ConnectLoopback(Port);
  if (fd < 0) return {};
  std::string received;
  // The server may close before it has read everything; without MSG_NOSIGNAL the resulting SIGPIPE
  // would end the test process.
  send(fd, Request.data(), Request.size(), MSG_NOSIGNAL);
  WaitForClose(fd, Milliseconds, &received);
  close(fd);
  return received;
}

}  // namespace tarvel::testing
