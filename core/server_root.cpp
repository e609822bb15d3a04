/*
 * Takes the root from the environment or the executable's place, resolves it and ends it with a
 * slash.
 */
#include "core/server_root.h"

#include <climits>
#include <cstdlib>

#include "rtl/platform/dynlib.h"

namespace tarvel {

std::string FindServerRoot() {
  const char* root = std::getenv("TARVEL_ROOT");
  // A variable set to nothing counts as unset, so folder is never empty when back() reads it.
  std::string folder = root && *root ? root : ExecutableFolder() + "..";
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real)) folder = real;
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace tarvel
