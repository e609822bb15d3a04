#include "host/tray/idle_trim.h"

#include <QAbstractEventDispatcher>
#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvel {

void TrimWorkingSet() {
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
