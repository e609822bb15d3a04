/*
 * Takes the name and password decoded by the HTTP library and returns the name only when they
 * verify. Check asks the login guard first, then the user list, and tells the guard of success or
 * failure under the peer's address.
 */
#include "core/basic_auth.h"

#include <cstring>

#include "core/request_context.h"
#include "core/site.h"

namespace tarvel {

namespace {

// The name as a log line may show it: no line breaks or other control
// bytes, and not too long.
std::string Printable(const char* Name) {
  std::string text;
  // The cast keeps bytes such as 0xC3, negative where char is signed, from counting as control
  // bytes.
  for (const char* c = Name; *c && text.size() < 64; ++c) text += static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f ? '?' : *c;
  return text;
}

bool Check(const char* User, const char* Password, TSite& Site, const std::string& Peer) {
  // Tested before the password, so even the right one fails during a lockout and nothing more is
  // logged or counted.
  if (Site.Logins.Locked(Peer)) return false;
  if (Site.Users.Verify(User, Password)) {
    Site.Logins.Succeeded(Peer);
    return true;
  }
  Site.ErrorLog.Write("Failed login for user \"" + Printable(User) + "\" from " + Peer, kLogWarning);
  if (Site.Logins.Failed(Peer))
    Site.ErrorLog.Write("Logins from " + Peer + " locked out for " + std::to_string(Site.Config.LockoutSeconds) +
                            " s after " + std::to_string(Site.Config.MaxFailures) + " failures",
                        kLogWarning);
  return false;
}

}  // namespace

std::string VerifiedUser(MHD_Connection* Connection, const std::string& ClientIP, TSite& Site) {
  char* password = nullptr;
  char* user = MHD_basic_auth_get_username_password(Connection, &password);
  std::string verified;
  if (user && password && Check(user, password, Site, ClientIP)) verified = user;
  if (password) {
    // A plain memset before the free could be optimized away.
    explicit_bzero(password, std::strlen(password));
    MHD_free(password);
  }
  if (user) MHD_free(user);
  return verified;
}

}  // namespace tarvel
