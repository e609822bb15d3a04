// A stand-in for the core engine library that records every call into the
// file named by FAKE_CORE_LOG, one line each, and returns from InitTarvel
// what FAKE_CORE_INIT says ("false" makes it fail). Built once per file
// name the host can select, and once without DoneTarvel.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Record(const std::string& Line) {
  if (const char* file = std::getenv("FAKE_CORE_LOG")) std::ofstream(file, std::ios::app) << Line << "\n";
}

struct TLoadMark {
  TLoadMark() { Record("load " FAKE_CORE_NAME); }
  ~TLoadMark() { Record("unload " FAKE_CORE_NAME); }
} loadMark;

}  // namespace

extern "C" {

bool InitTarvel(int32_t Code) {
  Record("InitTarvel " + std::to_string(Code));
  const char* result = std::getenv("FAKE_CORE_INIT");
  return !(result && std::string(result) == "false");
}

void StartTarvel() { Record("StartTarvel"); }
void StopTarvel() { Record("StopTarvel"); }

#ifndef FAKE_CORE_WITHOUT_DONE
void DoneTarvel() { Record("DoneTarvel"); }
#endif

}  // extern "C"
