/*
 * Loads the PEM certificate and key into memory and presents them as an option array for
 * libmicrohttpd. Load comes before Options, whose entries point into the strings held here, so
 * Clear or another Load makes an earlier array unusable.
 */
#include "core/tls_credentials.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "rtl/exception.h"

namespace tarvel {

namespace {

// GnuTLS's default set without the protocols older than TLS 1.2.
constexpr const char* kPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

std::string ReadPem(const std::string& File, const char* What) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file is refused here as well as an unreadable one.
  if (!in || text.str().empty()) throw Exception("Cannot read the TLS " + std::string(What) + " " + File);
  return text.str();
}

}  // namespace

void TTlsCredentials::Load(const std::string& CertificateFile, const std::string& KeyFile) {
  Clear();
  FCertificate = ReadPem(CertificateFile, "certificate");
  FKey = ReadPem(KeyFile, "key");
}

void TTlsCredentials::Clear() {
  // Must precede clear(), which only sets the length to 0 and would leave the key's bytes in the
  // buffer.
  explicit_bzero(FKey.data(), FKey.size());
  FKey.clear();
  FCertificate.clear();
}

const MHD_OptionItem* TTlsCredentials::Options() {
  FOptions = {{{MHD_OPTION_HTTPS_MEM_CERT, 0, FCertificate.data()},
               {MHD_OPTION_HTTPS_MEM_KEY, 0, FKey.data()},
               {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kPriorities)},
               {MHD_OPTION_END, 0, nullptr}}};
  return FOptions.data();
}

}  // namespace tarvel
