/*
 * Has GnuTLS load the certificate and key into temporary credentials and turns its result into a
 * message, empty on success.
 */
#include "core/tls_files_check.h"

#include <gnutls/gnutls.h>

namespace tarvel {

std::string TlsFilesProblem(const std::string& CertificateFile, const std::string& KeyFile) {
  gnutls_certificate_credentials_t credentials = nullptr;
  if (gnutls_certificate_allocate_credentials(&credentials) < 0) return "the TLS library cannot start";
  int result = gnutls_certificate_set_x509_key_file(credentials, CertificateFile.c_str(), KeyFile.c_str(),
                                                    GNUTLS_X509_FMT_PEM);
  // Freed before result is looked at, so both outcomes release it; gnutls_strerror needs only the
  // code.
  gnutls_certificate_free_credentials(credentials);
  if (result >= 0) return "";
  return "the certificate and key cannot serve together: " + std::string(gnutls_strerror(result));
}

}  // namespace tarvel
