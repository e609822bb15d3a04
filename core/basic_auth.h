// HTTP Basic credentials, parsed by the HTTP library and checked against
// the password file.
#pragma once

#include <microhttpd.h>

#include <string>

#include "core/password_file.h"

namespace tarvel {

// The user name when the request carries Basic credentials that verify;
// empty text otherwise.
std::string VerifiedUser(MHD_Connection* Connection, const TPasswordFile& Users);

}  // namespace tarvel
