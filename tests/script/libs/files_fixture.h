// A script engine with the standard libraries whose include path is a
// private temporary folder.
#pragma once

#include <dirent.h>

#include "tests/config/temp_file.h"
#include "tests/script/libs/lib_script.h"

namespace tarvel::testing {

class FilesFixture : public ::testing::Test {
protected:
  FilesFixture() { S.Engine.SetIncludePath(Folder.Path("")); }

  // The descriptors this process has open, to see that files are closed.
  static int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    return n;
  }

  TempFolder Folder;
  TLibScript S;
};

}  // namespace tarvel::testing
