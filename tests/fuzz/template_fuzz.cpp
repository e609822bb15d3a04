// Templates through the page producer with the tag extension's own
// vocabulary: tag parsing, colon and hash substitution, the tag actions
// (dates, arithmetic, case, variables, includes). Each input is one page;
// its variables start empty. Includes read from a folder made here that
// holds one small file, so a page can name it.
//
// A fault is: a crash or sanitizer report, anything thrown that is not
// an error of the common type, and text without any "<" that does not come
// out as it went in (up to its first NUL).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/tags/page_producer.h"
#include "extensions/tags/tag_actions.h"
#include "extensions/tags/tag_substitution.h"
#include "extensions/tags/tag_variables.h"

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  // The corpus folders and files named on the command line are read after
  // this, from the folder the harness moves to: they are made absolute.
  static std::vector<std::string> absolute;
  absolute.reserve(size_t(*Argc));
  for (int i = 1; i < *Argc; ++i)
    if ((*Argv)[i][0] != '-') (*Argv)[i] = absolute.emplace_back(std::filesystem::absolute((*Argv)[i])).data();
  char folder[] = "/tmp/tarvel-template-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  static std::string made = folder;
  std::atexit([] { std::filesystem::remove_all(made); });
  std::ofstream("inc.txt", std::ios::binary) << "included\r\nline <#upper t=x>\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view page(reinterpret_cast<const char*>(Data), Size);
  tarvel::TTagVariables variables;
  tarvel::TPageProducer producer(nullptr);
  producer.OnHTMLTag = [&variables](const std::string& TagString, tarvel::TStrings& TagParams,
                                    std::string& ReplaceText) {
    const tarvel::TTagEntry* tag = tarvel::FindTag(TagString);
    tarvel::ColonSubstitution(TagParams, variables);
    tarvel::HashSubstitution(TagParams, variables);
    tarvel::TTagCall call{TagParams, variables};
    ReplaceText = tag ? tag->Action(call) : variables.Lookup(TagString);
  };
  std::string out;
  try {
    out = producer.Produce(page);
  } catch (const std::exception&) {
    return 0;  // a line too long, a bad escape, a failing tag: the page's error
  }
  if (page.find('<') == std::string_view::npos && out != page.substr(0, page.find('\0'))) std::abort();
  return 0;
}
