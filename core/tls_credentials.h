// The certificate and key an HTTPS listener presents, read from the files
// [TLS] names each time a listener starts (so a reload picks up a renewed
// certificate), and the HTTP library's options that hand them over with
// TLS 1.2 as the oldest protocol offered. The key is wiped from memory
// when the object goes.
#pragma once

#include <microhttpd.h>

#include <array>
#include <string>

namespace tarvel {

class TTlsCredentials {
public:
  TTlsCredentials() = default;
  ~TTlsCredentials() { Clear(); }
  TTlsCredentials(const TTlsCredentials&) = delete;
  TTlsCredentials& operator=(const TTlsCredentials&) = delete;

  // Raises Exception naming the file that cannot be read.
  void Load(const std::string& CertificateFile, const std::string& KeyFile);
  void Clear();
  // Options for MHD_OPTION_ARRAY; valid while this object holds its files.
  const MHD_OptionItem* Options();

private:
  std::string FCertificate;
  std::string FKey;  // secret: never logged, wiped by Clear
  std::array<MHD_OptionItem, 4> FOptions{};
};

}  // namespace tarvel
