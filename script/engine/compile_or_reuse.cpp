// The engine's side of compiled programs kept for reuse: which program is
// installed, when a kept one may run again, and the state a compilation
// would have left.
#include <algorithm>

#include "script/engine/data_item.h"
#include "script/engine/type_of.h"
#include "script/engine/web_script.h"

namespace tarvel {

void TWebScript::CompileOrReuse() {
  if (Running_) return;
  if (KeptPrograms_ == 0 || OnDebug || OnVarChange || Plugins_.ToLoad().Count() > 0) return Compile();
  // The same page again, the common case, is compared without a copy.
  if (Installed_ && IsProgramKey(Installed_->Key)) {
    if (MayResume(*Installed_, Items_.DataItems)) return RestoreCompiledState();
    Installed_.reset();
  }
  TProgramKey key = ProgramKey();
  std::unique_ptr<TCompiledProgram> kept = Programs_.Take(key);
  KeepInstalledProgram();
  if (kept && MayResume(*kept, kept->Items)) return Resume(std::move(kept));
  kept.reset();
  Compile();
  NoteCompiledProgram(std::move(key));
}

void TWebScript::SetKeptPrograms(int count) {
  KeptPrograms_ = std::max(count, 0);
  Programs_.SetCapacity(KeptPrograms_ - 1);
  if (KeptPrograms_ == 0) Installed_.reset();
}

void TWebScript::ForgetPrograms() {
  Programs_.Forget();
  Installed_.reset();
}

TProgramKey TWebScript::ProgramKey() const { return {Text_, Mode_, ModuleName_, IncludePath_, PluginPath_}; }

bool TWebScript::IsProgramKey(const TProgramKey& key) const {
  return key.Mode == Mode_ && key.Text == Text_ && key.ModuleName == ModuleName_ && key.IncludePath == IncludePath_ &&
         key.PluginPath == PluginPath_;
}

// Its variables let go of their values now: a kept program may wait long
// for its next run.
void TWebScript::KeepInstalledProgram() {
  if (!Installed_ || !RootExpr_) return;
  Installed_->Root = std::move(RootExpr_);
  Installed_->Items.Swap(Items_.DataItems);
  TItemTables::ClearScriptVariables(Installed_->Items);
  Compiled_ = false;
  Programs_.Keep(std::move(Installed_));
}

bool TWebScript::MayResume(const TCompiledProgram& program, const TDataItemTable& items) const {
  return program.Bridged == (ObjectDetector() != nullptr) && program.ItemsAsCompiled(items) &&
         std::all_of(program.Includes.begin(), program.Includes.end(),
                     [](const TIncludeStamp& s) { return s.Unchanged(); });
}

// The engine's tree goes before its items: nothing a tree frees looks at
// the items its nodes point to.
void TWebScript::Resume(std::unique_ptr<TCompiledProgram> program) {
  RootExpr_.reset();
  Items_.DataItems.Swap(program->Items);
  program->Items.Clear();
  RootExpr_ = std::move(program->Root);
  Installed_ = std::move(program);
  RestoreCompiledState();
}

void TWebScript::RestoreCompiledState() {
  StopRequested_.store(false, std::memory_order_relaxed);
  Bridged_ = Installed_->Bridged;
  Msgs_.Clear();
  for (const std::string& module : Installed_->Modules) Msgs_.RegisterModule(module);
  CurrentPos_ = Installed_->PosAfterCompile;
  Items_.ClearScriptVariables();
  Compiled_ = true;
}

void TWebScript::NoteCompiledProgram(TProgramKey key) {
  if (!Compiled_ || !RootExpr_ || !Trace_.Reusable || Msgs_.Count() > 0) return;
  auto program = std::make_unique<TCompiledProgram>();
  program->Key = std::move(key);
  program->Includes = std::move(Trace_.Includes);
  const TDataItemTable& items = Items_.DataItems;
  for (int i = 0; i < items.Count(); ++i) {
    const TDataItem* item = items.At(i);
    program->ItemsAfterCompile.push_back(item);
    if (dynamic_cast<const TConstant*>(item)) program->Constants.emplace_back(item, item->Value);
  }
  for (int32_t m = 0; m < Msgs_.ModuleCount(); ++m) program->Modules.emplace_back(Msgs_.ModuleName(m));
  program->PosAfterCompile = CurrentPos_;
  program->Bridged = Bridged_;
  Installed_ = std::move(program);
}

}  // namespace tarvel
