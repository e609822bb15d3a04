// Compiling and running: the engine's side of Compile, and Execute with its
// time-out.
#include <string>

#include "script/engine/compile_program.h"
#include "script/engine/control_flow.h"
#include "script/engine/fast_code.h"
#include "script/engine/memory_limit.h"
#include "script/engine/script_errors.h"
#include "script/engine/type_of.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// How many calls and loop passes go by between two looks at the clock while a time-out is
// armed: often enough to stop within microseconds, rarely enough that the
// clock costs nothing.
constexpr int kCallsPerClockRead = 16;

}  // namespace

void TWebScript::Compile() {
  if (Running_) return;
  TRunningScript scope(this);
  StopRequested_.store(false, std::memory_order_relaxed);
  Bridged_ = ObjectDetector() != nullptr;
  Installed_.reset();
  Trace_.Reset();
  ++CompileCount_;
  RootExpr_.reset();
  Msgs_.Clear();
  Compiled_ = false;
  Items_.ResetDataItems();
  try {
    Plugins_.LoadListed();  // before Compiling: a failure here ends the compilation at once
    Compiling_ = true;
    RootExpr_ = CompileProgram(*this);
  } catch (const EScriptError&) {
    // A stop error: its message is recorded and there is no tree to run.
  } catch (...) {
    Compiling_ = false;
    CurrentTokenizer = nullptr;
    throw;
  }
  Compiling_ = false;
  CurrentTokenizer = nullptr;
  Compiled_ = !Msgs_.HasErrors() && RootExpr_;
}

void TWebScript::SetCompiledTree(std::unique_ptr<TFuncExpr> root) {
  if (Running_) return;
  Installed_.reset();
  Msgs_.Clear();
  Msgs_.RegisterModule(ModuleName_);
  RootExpr_ = std::move(root);
  Compiled_ = RootExpr_ != nullptr;
}

bool TWebScript::Execute() {
  if (Running_) return false;
  TRunningScript scope(this);
  ModuleName_ = std::string(kMainModuleName);
  StopRequested_.store(false, std::memory_order_relaxed);
  Outputs_.Reset();
  if (!Compiled_) Compile();
  Bridged_ = ObjectDetector() != nullptr;
  Running_.store(true, std::memory_order_release);
  try {
    struct TRunEnd {
      TWebScript& Engine;
      ~TRunEnd() { Engine.EndRun(); }
    } runEnd{*this};
    TMemoryLimitScope memoryLimit(MaxMemory_);
    if (Msgs_.HasErrors() || !RootExpr_) Msgs_.AddFailure("Script compiled with errors. Can't execute!");
    Items_.ClearScriptVariables();
    if (Timeout_ != 0) ArmTimeout();
    // The hooks watch every call and every assignment, which only the
    // tree makes one by one.
    TFastProgram* fast = OnDebug || OnVarChange || !FastFormEnabled ? nullptr : RootExpr_->FastForm();
    if (fast) {
      RunFastForm(*this, *fast);
    } else {
      RootExpr_->Eval();
    }
    return true;
  } catch (const EExit&) {
    return true;
  } catch (const EScriptError&) {
    return false;
  }
}

void TWebScript::ReleaseVariables() {
  if (!Running()) Items_.ClearScriptVariables();
}

void TWebScript::EndRun() {
  TimeoutArmed_ = false;
  Running_.store(false, std::memory_order_release);
  Handles_.FreeAutoFree();
  ReleaseBridgeObjects(false);
}

void TWebScript::ArmTimeout() {
  Deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout_);
  TimeoutCountdown_ = 1;
  TimeoutArmed_ = true;
}

void TWebScript::CheckTimeout(const TSourcePos& pos) {
  TimeoutCountdown_ = kCallsPerClockRead;
  if (std::chrono::steady_clock::now() <= Deadline_) return;
  Msgs_.AddRuntime(pos,
                   "The timeout interval of " + std::to_string(Timeout_) + " second(s) elapsed!");
}

}  // namespace tarvel
