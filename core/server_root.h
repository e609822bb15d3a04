// Where the server's files are: conf/, htdocs/ and logs/ below one folder.
#pragma once

#include <string>

namespace tarvel {

// TARVEL_ROOT when set, else the parent of the executable's folder; the
// real path, ending with "/".
std::string FindServerRoot();

}  // namespace tarvel
