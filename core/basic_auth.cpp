#include "core/basic_auth.h"

#include <cstring>

namespace tarvel {

std::string VerifiedUser(MHD_Connection* Connection, const TPasswordFile& Users) {
  char* password = nullptr;
  char* user = MHD_basic_auth_get_username_password(Connection, &password);
  std::string verified;
  if (user && password && Users.Verify(user, password)) verified = user;
  if (password) {
    explicit_bzero(password, std::strlen(password));
    MHD_free(password);
  }
  if (user) MHD_free(user);
  return verified;
}

}  // namespace tarvel
