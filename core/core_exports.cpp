// The four exports the host finds by name. Nothing may be thrown across
// them: the host is plain C at this seam.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/core_engine.h"
#include "framework/core_contract/entry_points.h"

namespace {

std::mutex gLock;  // guards gEngine
// Destroyed when the library is unloaded, which stops a server that was
// never told DoneTarvel.
std::unique_ptr<tarvel::TCoreEngine> gEngine;

template <class F>
void Guarded(const char* Export, F&& Body) {
  try {
    std::lock_guard<std::mutex> hold(gLock);
    Body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", Export, e.what());
  }
}

}  // namespace

extern "C" {

bool InitTarvel(int32_t Code) {
  bool ready = false;
  Guarded("InitTarvel", [&] {
    if (!gEngine) gEngine = std::make_unique<tarvel::TCoreEngine>();
    ready = gEngine->Init(Code);
  });
  return ready;
}

void StartTarvel() {
  Guarded("StartTarvel", [] { if (gEngine) gEngine->Start(); });
}

void StopTarvel() {
  Guarded("StopTarvel", [] { if (gEngine) gEngine->Stop(); });
}

void DoneTarvel() {
  Guarded("DoneTarvel", [] { gEngine.reset(); });
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&InitTarvel), tarvel::TInitTarvel>);
static_assert(std::is_same_v<decltype(&StartTarvel), tarvel::TStartTarvel>);
static_assert(std::is_same_v<decltype(&StopTarvel), tarvel::TStopTarvel>);
static_assert(std::is_same_v<decltype(&DoneTarvel), tarvel::TDoneTarvel>);
