// TWebScript, the script engine: one instance holds a script text, compiles
// it into a tree of call nodes, runs it, and keeps everything the script can
// reach (functions, data items, outputs, handles, plugins, messages).
//
// A host uses it in this order: SetText, SetMode, Compile, Msgs().HasErrors(),
// Execute, GetOutput(0). One instance is used by one thread at a time; the
// only thing another thread may do is RequestStop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/component.h"
#include "rtl/strings.h"
#include "script/engine/compiled_programs.h"
#include "script/engine/expr.h"
#include "script/engine/frame_pool.h"
#include "script/engine/function.h"
#include "script/engine/handles.h"
#include "script/engine/host_value.h"
#include "script/engine/item_tables.h"
#include "script/engine/msgs.h"
#include "script/engine/outputs.h"
#include "script/engine/plugins.h"
#include "script/engine/token.h"

namespace tarvel {

class TTokenizer;

inline constexpr std::string_view kEngineName = "TWebScript";
inline constexpr std::string_view kEngineVersion = "1.6.1";

// Something attached to an engine (a function library, a function
// component) that must let go of it before the engine is torn down.
class TScriptClient {
public:
  // Called at the start of the engine's destruction, while the engine is
  // still whole; the client detaches itself (its functions may be removed).
  virtual void ScriptDestroying(TWebScript* engine) = 0;

protected:
  ~TScriptClient() = default;
};

// What the object bridge does for an engine, where it is built: at the end
// of every run it releases the objects it tracked for that run; when an
// engine is destroyed it drops every binding to it (and releases as well).
// The bridge installs these once for the process; until then there are
// none. They run while a run or the engine ends and must not raise.
struct TScriptBridgeHooks {
  void (*ReleaseScriptObjects)(TWebScript* engine) = nullptr;
  void (*DiscardScriptBindings)(TWebScript* engine) = nullptr;
};
// Not owned; must stay alive while installed. nullptr removes them.
void SetScriptBridgeHooks(const TScriptBridgeHooks* hooks);

// Called before a variable takes a new value.
using TVarChangeEvent =
    std::function<void(TWebScript* Sender, TDataItem* Item, const TValue& OldValue, const TValue& NewValue)>;
// Called before each call node is evaluated.
using TDebugEvent = std::function<void(TWebScript* Sender, TExpr* Expr)>;

class TWebScript : public TComponent {
public:
  explicit TWebScript(TComponent* AOwner = nullptr);
  ~TWebScript() override;
  std::string ClassName() const override { return "TWebScript"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  // --- Published properties -------------------------------------------
  const std::string& IncludePath() const { return IncludePath_; }
  // A path delimiter is appended unless the value ends with one; empty text
  // becomes a single delimiter.
  void SetIncludePath(std::string_view value);
  const std::string& PluginPath() const { return PluginPath_; }
  void SetPluginPath(std::string_view value);
  TTokenizerMode Mode() const { return Mode_; }
  void SetMode(TTokenizerMode value) { Mode_ = value; }
  const std::string& Text() const { return Text_; }
  // Marks the engine not compiled, even for the same text.
  void SetText(std::string_view value);
  uint32_t Timeout() const { return Timeout_; }
  // Seconds a run may take; 0 for no limit.
  void SetTimeout(uint32_t seconds) { Timeout_ = seconds; }
  uint64_t MaxMemory() const { return MaxMemory_; }
  // Bytes one string or array of a run may hold; 0 for no limit.
  void SetMaxMemory(uint64_t bytes) { MaxMemory_ = bytes; }
  // The loaded plugins; setting replaces the plugins every compilation loads.
  const TStringList& Plugins() const { return Plugins_.Loaded(); }
  void SetPlugins(const TStrings& names);
  std::string Version() const { return std::string(kEngineVersion); }
  void SetVersion(std::string_view) {}  // the version is fixed

  TVarChangeEvent OnVarChange;
  TDebugEvent OnDebug;
  // Whether runs take the fast form of the compiled tree where it applies;
  // off, every run evaluates the tree node by node (as with OnDebug set).
  // Both ways give the same outputs, messages and variables.
  bool FastFormEnabled = true;

  // --- Compiling and running --------------------------------------------
  // Compiles Text; the outcome is Msgs().HasErrors(). Does nothing while a
  // run is in progress.
  void Compile();
  // Runs the compiled tree (compiling first if needed). True if the script
  // ended normally or by "exit"; false after a run-time message or when a
  // run is already in progress. EForward, and EBreak/EContinue outside any
  // loop, pass out to the caller.
  bool Execute();
  // Frees what the script's own variables hold (host items stay), so a big
  // value does not wait for the next run; nothing while a run is going on.
  void ReleaseVariables();
  // Compile, or where compiled_programs.h allows it, take up again a kept
  // program of the same text and settings; the outcome is read as after
  // Compile. Does nothing while a run is in progress.
  void CompileOrReuse();
  // How many compiled programs CompileOrReuse keeps; 0 (the default) keeps
  // none, and CompileOrReuse compiles every time.
  // The count includes the program installed in the engine.
  void SetKeptPrograms(int count);
  int KeptPrograms() const { return KeptPrograms_; }
  // How many compilations this engine has run (its hosts report how often
  // a kept program spared one).
  uint64_t CompileCount() const { return CompileCount_; }
  // What the compilation in progress has depended on; the compiler notes it.
  TCompileTrace& CompileTrace() { return Trace_; }
  // Installs a tree built in code in place of a compiled one (tests, hosts
  // that build their own trees); the engine counts as compiled, with an
  // empty message list. Takes ownership.
  void SetCompiledTree(std::unique_ptr<TFuncExpr> root);
  // Asks a run in progress to stop at its next call node, which records
  // "Script stopped.". Safe to call from any thread.
  void RequestStop() { StopRequested_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return StopRequested_.load(std::memory_order_relaxed); }

  // --- Outputs (outputs.h) --------------------------------------------------
  void Send(std::string_view text) { Outputs_.Send(text); }
  void SendLn(std::string_view text) { Outputs_.SendLn(text); }
  // Appends the bytes of IncludePath + name.
  void SendFile(std::string_view name);
  int AddOutput() { return Outputs_.Add(); }
  void SetActiveOutput(int index) { Outputs_.SetActive(index); }
  int ActiveOutputIndex() const { return Outputs_.ActiveIndex(); }
  int OutputCount() const { return Outputs_.Count(); }
  const std::string& GetOutput(int index) const { return Outputs_.Get(index); }
  void SetOutput(int index, std::string text) { Outputs_.Text(index) = std::move(text); }
  // The output for appending in place (the index checked as by GetOutput).
  std::string& OutputText(int index) { return Outputs_.Text(index); }
  // The output's text moved out, for a caller that is done with the run.
  std::string TakeOutput(int index) { return Outputs_.Take(index); }

  // --- Handles (handles.h) ----------------------------------------------------
  int AddHandle(std::unique_ptr<TwsObject> object) { return Handles_.Add(std::move(object)); }
  TwsObject* GetHandle(int handle) const { return Handles_.Get(handle); }
  void CloseHandle(int handle) { Handles_.Close(handle); }
  int HandleCount() const { return Handles_.Count(); }

  // --- Functions ----------------------------------------------------------
  // Takes ownership. Raises Exception "A function with this name (\"%s\")
  // is already existing" for a name already in the table.
  TFunction* AddFunction(std::unique_ptr<TFunction> f);
  // Takes f out of the table (or out of the function that wraps it) and
  // gives its ownership back to the caller; false if it was not there.
  bool RemoveFunction(TFunction* f);
  TFunction* FindFunction(std::string_view name) const { return Functions_.Find(name); }
  const TFunctionTable& Functions() const { return Functions_; }
  // Calls f with the argument nodes: chooses the pattern, hands the
  // arguments over, checks the result type. Failures raise ERTE.
  void CallFunction(TFunction& f, const TArgList& args, TValue& result);

  // --- Data items -----------------------------------------------------------
  // Changing the host items marks the engine not compiled. RemoveHostItem
  // and ClearHostItems do nothing while a run is in progress.
  void SetHostVariable(std::string_view name, const THostValue& value);
  void SetHostConstant(std::string_view name, const THostValue& value);
  TDataItem* FindHostItem(std::string_view name) const { return Items_.FindHostItem(name); }
  TDataItem* HostItemAt(int index) const { return Items_.HostItemAt(index); }
  int HostItemCount() const { return Items_.HostItems.Count(); }
  // Raises Exception "No Variable defined with this name: \"%s\"".
  void RemoveHostItem(std::string_view name);
  void ClearHostItems();
  // A script's own variable; the compiled state stays as it is.
  TDataItem* SetDataItem(std::string_view name, const THostValue& value);
  TDataItem* FindDataItem(std::string_view name) const { return Items_.FindDataItem(name); }
  // The table the compiler adds the script's variables and constants to.
  TDataItemTable& DataItems() { return Items_.DataItems; }

  // --- Plugins (plugins.h) -----------------------------------------------------
  void LoadPlugin(std::string_view name);
  void UnloadPlugin(std::string_view name) { Plugins_.Unload(name); }
  std::string GetPluginInfo(std::string_view name, std::string_view key) { return Plugins_.Info(name, key); }
  std::string LoadedPluginAt(int index) const { return Plugins_.LoadedAt(index); }

  // --- State read by the compiler, the functions and the host ---------------
  TMsgs& Msgs() { return Msgs_; }
  const TMsgs& Msgs() const { return Msgs_; }
  // Safe to read from any thread (a host waiting to stop a run).
  bool Running() const { return Running_.load(std::memory_order_acquire); }
  // The next Execute compiles again (the function table has changed under
  // the compiled tree).
  void MarkNotCompiled() {
    Compiled_ = false;
    ForgetPrograms();
  }
  // Whether the engine's destructor has begun.
  bool TearingDown() const { return TearingDown_; }
  bool Compiling() const { return Compiling_; }
  bool Compiled() const { return Compiled_; }
  TFuncExpr* RootExpr() const { return RootExpr_.get(); }
  const std::string& ModuleName() const { return ModuleName_; }
  const TSourcePos& CurrentPos() const { return CurrentPos_; }
  void SetCurrentPos(const TSourcePos& pos) { CurrentPos_ = pos; }
  // The tokenizer being read while compiling (the main text's or an include
  // file's); null otherwise. Not owned.
  TTokenizer* CurrentTokenizer = nullptr;

  void AttachClient(TScriptClient* client);
  void DetachClient(TScriptClient* client);

  // --- Used by call nodes ----------------------------------------------------
  // The checks made before every call: stop request, position, time-out,
  // debugger hook.
  void BeforeCall(TFuncExpr& node) {
    if (StopRequested_.load(std::memory_order_relaxed)) ThrowStop();
    CurrentPos_ = node.Pos;
    if (TimeoutArmed_ && --TimeoutCountdown_ <= 0) CheckTimeout(node.Pos);
    if (OnDebug) OnDebug(this, &node);
  }
  // The checks made on every pass of a loop, so that a loop that calls
  // nothing (an empty "while true do;") still stops on request and in time.
  void LoopPass() {
    if (StopRequested_.load(std::memory_order_relaxed)) ThrowStop();
    if (TimeoutArmed_ && --TimeoutCountdown_ <= 0) CheckTimeout(CurrentPos_);
  }
  // Calls f with the scratch space of a call node. A frame remembers its
  // choice for one argument list: use it with that list only, and
  // Invalidate it when the list changes.
  void CallWithFrame(TFunction& f, const TArgList& args, TValue& result, TCallFrame& frame);
  // Whether an object bridge answers questions about integers; looked up
  // at the start of each compilation and run.
  bool Bridged() const { return Bridged_; }
  // Turns the exception being handled into what leaves a call node.
  [[noreturn]] void CallFailed(const TFuncExpr& node);

private:
  [[noreturn]] static void ThrowStop();
  void CheckTimeout(const TSourcePos& pos);
  void ArmTimeout();
  void EndRun();
  // Lets the object bridge, if any, release what it holds for this engine.
  void ReleaseBridgeObjects(bool discardBindings);
  // Kept programs point at functions and host items: every change to those
  // forgets them, the one installed included.
  void ForgetPrograms();
  TProgramKey ProgramKey() const;
  bool IsProgramKey(const TProgramKey& key) const;
  // Moves the installed program into the store, if it may be reused.
  void KeepInstalledProgram();
  bool MayResume(const TCompiledProgram& program, const TDataItemTable& items) const;
  void Resume(std::unique_ptr<TCompiledProgram> program);
  // Makes the engine as a compilation of the installed program left it.
  void RestoreCompiledState();
  // After a compilation: notes the installed program if it may be reused.
  void NoteCompiledProgram(TProgramKey key);

  std::string IncludePath_;
  std::string PluginPath_;
  TTokenizerMode Mode_ = tmNormal;
  std::string Text_;
  uint32_t Timeout_ = 0;
  uint64_t MaxMemory_ = 0;

  TMsgs Msgs_;
  TItemTables Items_;
  TFunctionTable Functions_;
  std::unique_ptr<TFuncExpr> RootExpr_;
  // The installed program's record, while it may be reused; its Root and
  // Items stay empty (the engine holds them).
  std::unique_ptr<TCompiledProgram> Installed_;
  TCompiledPrograms Programs_;
  int KeptPrograms_ = 0;
  TCompileTrace Trace_;
  uint64_t CompileCount_ = 0;
  std::string ModuleName_{kMainModuleName};
  // Written by the running thread, read by any (Running).
  std::atomic<bool> Running_{false};
  bool Compiling_ = false;
  bool Compiled_ = false;
  TSourcePos CurrentPos_;
  bool Bridged_ = false;
  bool TearingDown_ = false;

  TOutputs Outputs_;
  TwsHandles Handles_;
  TPluginManager Plugins_{*this};

  // Set by RequestStop from any thread; read by the running thread.
  std::atomic<bool> StopRequested_{false};
  // The clock is read only every few calls while a time-out is armed.
  bool TimeoutArmed_ = false;
  int TimeoutCountdown_ = 0;
  std::chrono::steady_clock::time_point Deadline_;

  TFramePool FramePool_;

  std::vector<TScriptClient*> Clients_;  // not owned
};

}  // namespace tarvel
