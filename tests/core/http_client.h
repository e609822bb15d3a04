// A real HTTP client for the server tests: libcurl on loopback, one
// connection kept alive across requests, cookies kept when asked; and raw
// socket exchanges for requests that no well-behaved client would send.
#pragma once

#include <curl/curl.h>

#include <map>
#include <string>
#include <vector>

namespace tarvel::testing {

struct THttpReply {
  long Status = 0;  // 0 when no response arrived
  std::string Body;
  std::multimap<std::string, std::string> Headers;  // lower-case names
  std::string Error;  // curl's reason when no response arrived

  std::string Header(const std::string& Name) const;  // the first value, or empty text
  size_t HeaderCount(const std::string& Name) const { return Headers.count(Name); }
};

class THttpClient {
public:
  explicit THttpClient(int Port);
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // Keeps cookies between this client's requests, as a browser does.
  void KeepCookies();
  void SetCredentials(const std::string& User, const std::string& Password);
  void AddHeader(const std::string& Line);
  void SetUserAgent(const std::string& Agent);
  // Speaks HTTPS, trusting the certificates of CaFile only. MaxVersion
  // (CURL_SSLVERSION_MAX_...) caps the protocol the client offers; any
  // cap also lets the client offer protocols its library disables by
  // default, so the server's refusal is what is tested.
  void UseTls(const std::string& CaFile, long MaxVersion = 0);
  // Connects from this local address (another loopback address, say).
  void BindLocal(const std::string& Address);

  // Target is sent exactly as given ("/a/../b" is not tidied up).
  THttpReply Get(const std::string& Target);
  THttpReply Head(const std::string& Target);
  THttpReply Post(const std::string& Target, const std::string& Body,
                  const std::string& ContentType = "application/x-www-form-urlencoded");

private:
  THttpReply Perform(const std::string& Target);

  CURL* FCurl;
  curl_slist* FHeaders = nullptr;
  std::string FBase;
};

// Connects to the port on loopback; -1 when the connection is refused.
int ConnectLoopback(int Port);
// Sends Request on a new connection and returns everything the server
// sends until it closes the connection or Milliseconds pass.
std::string RawExchange(int Port, const std::string& Request, int Milliseconds = 3000);
// Reads from Fd until the peer closes (true) or Milliseconds pass (false).
bool WaitForClose(int Fd, int Milliseconds, std::string* Received = nullptr);
// Reads from Fd until Received holds Text (true), or the peer closes or
// Milliseconds pass (false).
bool WaitForText(int Fd, const std::string& Text, int Milliseconds, std::string& Received);

}  // namespace tarvel::testing
