// The site's configuration file, conf/httpd.conf below the server root:
// named in one place and read the same way by the core engine and by the
// extensions that take settings of their own from it.
#pragma once

#include <string>
#include <string_view>

#include "rtl/strings.h"

namespace tarvel {

// ServerRoot ends with "/".
std::string SiteConfigFile(const std::string& ServerRoot);
// Replaces Lines with the name=value lines of Section, read afresh from the
// file (a missing file or section gives none). Raises EFOpenError when the
// file is there but cannot be read.
void ReadSiteSection(const std::string& ServerRoot, std::string_view Section, TStrings& Lines);

}  // namespace tarvel
