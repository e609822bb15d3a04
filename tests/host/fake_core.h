// Where the fake core libraries lie, and what they recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/build_paths.h"

namespace tarvel::testing {

// complete/ holds TarvelCore.so and TarvelCoreEx.so; broken/ holds a
// TarvelCore.so that lacks DoneTarvel.
inline std::string FakeCoreFolder(const std::string& Which) {
  return BuildDir() + "/tests/modules/fakecore/" + Which + "/";
}

// The calls the fake cores record during one test.
class TFakeCoreLog {
public:
  TFakeCoreLog() : FFile(::testing::TempDir() + "host_fake_core_" + std::to_string(getpid()) + ".log") {
    std::remove(FFile.c_str());
    setenv("FAKE_CORE_LOG", FFile.c_str(), 1);
    unsetenv("FAKE_CORE_INIT");
  }
  ~TFakeCoreLog() { std::remove(FFile.c_str()); }
  // Every recorded line, each followed by "\n".
  std::string Calls() const {
    std::ifstream in(FFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::string& File() const { return FFile; }

private:
  std::string FFile;
};

}  // namespace tarvel::testing
