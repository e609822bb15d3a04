#include "script/engine/control_flow.h"

#include "script/engine/script_errors.h"

namespace tarvel {

// Out-of-line destructors anchor the type information in libwebscript, so a
// loop in one module catches what a function in another raised.
EExit::~EExit() = default;
EBreak::~EBreak() = default;
EContinue::~EContinue() = default;
EStop::~EStop() = default;
EForwardException::~EForwardException() = default;
EForward::~EForward() = default;

void RethrowIfPassing(bool passStop) {
  try {
    throw;
  } catch (const EScriptError&) {
    throw;
  } catch (const EBreak&) {
    throw;
  } catch (const EContinue&) {
    throw;
  } catch (const EExit&) {
    throw;
  } catch (const EForward&) {
    throw;
  } catch (const EStop&) {
    if (passStop) throw;
  } catch (...) {
  }
}

}  // namespace tarvel
