// Whether a certificate file and a key file can serve HTTPS together,
// asked before the server or a reload starts a listener with them.
#pragma once

#include <string>

namespace tarvel {

// Empty when the PEM certificate (with its chain) and the key load and
// belong together; otherwise what is wrong, without the key's content.
std::string TlsFilesProblem(const std::string& CertificateFile, const std::string& KeyFile);

}  // namespace tarvel
