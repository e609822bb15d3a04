/*
 * Joins the path by plain concatenation and reads a section through a reader that lives for one
 * call.
 */
#include "config/site_config.h"

#include "config/ini_files.h"

namespace tarvel {

std::string SiteConfigFile(const std::string& ServerRoot) { return ServerRoot + "conf/httpd.conf"; }

void ReadSiteSection(const std::string& ServerRoot, std::string_view Section, TStrings& Lines) {
  TkvIniFile ini(SiteConfigFile(ServerRoot));
  ini.ListSectionLines(Section, Lines);
}

}  // namespace tarvel
