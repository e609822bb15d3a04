/*
 * Builds on disk the site that server tests send requests to, and starts the engine on it. SetUp
 * writes the files, links and users and creates the server without running it, so a test calls
 * Serve before its first request.
 */
#include "tests/core/site_fixture.h"

namespace tarvel::testing {

// Runs through 0 to 255 twice, 512 bytes in all; the range tests count on that size, as in "bytes
// 500-511/512".
std::string SiteFixture::AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + bytes;
}

void SiteFixture::SetUp() {
  Site.Write("htdocs/index.html", "<h1>home</h1>");
  Site.Write("htdocs/page.html", "<p>page</p>");
  Site.Write("htdocs/style.css", "p { color: red }");
  Site.Write("htdocs/data.bin", AllBytes());
  Site.Write("htdocs/noext", "plain");
  Site.Write("htdocs/sub/index.probe", "index of sub");
  Site.Write("htdocs/sub/page.probe", "probe page");
  Site.Write("htdocs/empty/.keep", "");
  Site.Write("htdocs/private/secret.html", "top secret");
  Site.Write("outside.txt", "outside the document root");
  Site.Link("htdocs/inner-link.html", "page.html");
  Site.Link("htdocs/outer-link.txt", Site.Path() + "outside.txt");
  Site.Link("htdocs/relative-outer-link.txt", "../outside.txt");
  Site.Link("htdocs/absolute-inner-link.html", Site.Path() + "htdocs/page.html");
  Site.Link("htdocs/escape", "/etc");
  Site.Write("conf/users", "# test users\n"
                           "alice:" + HashPassword("wonderland", "$6$") + "\n"
                           "bob:" + HashPassword("builder", "$y$") + "\n"
                           "carol:" + HashPassword("secret", "$2b$") + "\n"
                           "plain:secret\n");
  Server = std::make_unique<TCoreServer>(Site);
}

// ServerLines go in ahead of the first section and Sections after the fixed ones, so ServerLines
// must end with a line break or they run into "[Extensions]".
void SiteFixture::Serve(const std::string& ServerLines, const std::string& Sections) {
  ASSERT_TRUE(Server->Run("DirectoryIndex=index.html index.probe\n" + ServerLines,
                          std::string(kSiteSections) + Sections))
      << Server->ErrorLog();
}

}  // namespace tarvel::testing
