#include "host/tray/idle_trim.h"

#include <dlfcn.h>

#include <QAbstractEventDispatcher>
#include <cstddef>
#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvel {

namespace {

// The program may run on jemalloc (see host/CMakeLists.txt), whose unused
// pages go back by purging every arena; 4096 names all arenas.
using TMallctl = int (*)(const char*, void*, size_t*, void*, size_t);

TMallctl JemallocControl() {
  static const auto control = reinterpret_cast<TMallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
  return control;
}

}  // namespace

void TrimWorkingSet() {
  if (TMallctl control = JemallocControl()) {
    control("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    return;
  }
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void TIdleTrimmer::Install() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher || Installed()) return;
  // aboutToBlock: the queue is empty and the thread is about to wait.
  FConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
    try {
      FTrim();
    } catch (const std::exception&) {
      // Trimming is only an economy; the program runs on without it.
    }
  });
}

void TIdleTrimmer::Remove() {
  if (Installed()) QObject::disconnect(FConnection);
  FConnection = {};
}

}  // namespace tarvel
