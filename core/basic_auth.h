// HTTP Basic credentials, parsed by the HTTP library and checked against
// the password file; failures are logged and counted per client address.
#pragma once

#include <microhttpd.h>

#include <string>

namespace tarvel {

struct TSite;

// The user name when the request carries Basic credentials that verify;
// empty text otherwise. Credentials that fail are logged at [warn] with the
// client's address (ClientIP) and the user name; an address locked out by
// the login guard has its credentials ignored.
std::string VerifiedUser(MHD_Connection* Connection, const std::string& ClientIP, TSite& Site);

}  // namespace tarvel
