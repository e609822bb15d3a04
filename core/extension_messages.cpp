#include "core/extension_messages.h"

namespace tarvel {

namespace {

thread_local TExtensionMessages* tCurrent = nullptr;  // the call running on this thread

}  // namespace

TExtensionMessages::TExtensionMessages() { tCurrent = this; }

TExtensionMessages::~TExtensionMessages() { tCurrent = nullptr; }

void TExtensionMessages::Note(const std::string& Text) {
  if (tCurrent) tCurrent->FLast = Text;
}

}  // namespace tarvel
