// The engine object: its properties, its data item and function tables,
// and the order in which it is built and torn down.
#include "script/engine/web_script.h"

#include <algorithm>

#include "rtl/exception.h"
#include "script/engine/builtins.h"
#include "script/engine/call_frame.h"
#include "script/engine/tokenizer.h"
#include "script/engine/type_of.h"

namespace tarvel {

namespace {

constexpr char kPathDelimiter = '/';

std::atomic<const TScriptBridgeHooks*> gBridgeHooks{nullptr};

std::string WithDelimiter(std::string_view value) {
  std::string path(value);
  if (path.empty() || path.back() != kPathDelimiter) path += kPathDelimiter;
  return path;
}

}  // namespace

void SetScriptBridgeHooks(const TScriptBridgeHooks* hooks) { gBridgeHooks.store(hooks, std::memory_order_release); }

void TWebScript::ReleaseBridgeObjects(bool discardBindings) {
  const TScriptBridgeHooks* hooks = gBridgeHooks.load(std::memory_order_acquire);
  if (!hooks) return;
  auto hook = discardBindings ? hooks->DiscardScriptBindings : hooks->ReleaseScriptObjects;
  if (hook) hook(this);
}

// Scripts never reach an engine as an object: the object bridge leaves
// this class out by name.
const TClassRef& TWebScript::ClassType() {
  static const TClassRef ref = TClassDecl<TWebScript>("TWebScript", &TComponent::ClassType());
  return ref;
}

TWebScript::TWebScript(TComponent* AOwner) : TComponent(AOwner), Bridged_(ObjectDetector() != nullptr) {
  RegisterBuiltins(*this);
}

TWebScript::~TWebScript() {
  TearingDown_ = true;
  // Clients first, while everything they may touch is still here.
  std::vector<TScriptClient*> clients;
  clients.swap(Clients_);
  for (TScriptClient* c : clients) c->ScriptDestroying(this);
  Outputs_.Clear();
  ReleaseBridgeObjects(true);
  ForgetPrograms();
  // The tree goes before the plugins: a plugin whose functions a compiled
  // tree still calls could not be unloaded.
  RootExpr_.reset();
  Plugins_.UnloadAll();
  Items_.ClearHostItems();
  Items_.DataItems.Clear();
  Functions_.Clear();
  Handles_.Clear();
}

void TWebScript::SetIncludePath(std::string_view value) { IncludePath_ = WithDelimiter(value); }

void TWebScript::SetPluginPath(std::string_view value) { PluginPath_ = WithDelimiter(value); }

void TWebScript::SetText(std::string_view value) {
  Text_ = std::string(value);
  Compiled_ = false;
  ModuleName_ = std::string(kMainModuleName);
}

void TWebScript::SetPlugins(const TStrings& names) {
  ForgetPrograms();
  Plugins_.SetToLoad(names);
}

void TWebScript::AttachClient(TScriptClient* client) {
  if (std::find(Clients_.begin(), Clients_.end(), client) == Clients_.end()) Clients_.push_back(client);
}

void TWebScript::DetachClient(TScriptClient* client) {
  Clients_.erase(std::remove(Clients_.begin(), Clients_.end(), client), Clients_.end());
}

// --- Functions -------------------------------------------------------------------

TFunction* TWebScript::AddFunction(std::unique_ptr<TFunction> f) {
  if (Functions_.Find(f->Name))
    throw Exception("A function with this name (\"" + f->Name + "\") is already existing");
  ForgetPrograms();
  f->Engine = this;
  f->ModuleHandle = Plugins_.LoadingModule();
  TFunction* added = f.get();
  Functions_.Insert(std::move(f));
  return added;
}

bool TWebScript::RemoveFunction(TFunction* f) {
  ForgetPrograms();
  if (Functions_.Remove(f)) return true;
  // A function the object bridge has wrapped sits inside its wrapper.
  TFunction* holder = Functions_.Find(f->Name);
  if (!holder) return false;
  std::unique_ptr<TFunction> released = holder->ReleaseWrapped(f);
  return released.release() != nullptr;
}

// --- Data items -------------------------------------------------------------------

void TWebScript::SetHostVariable(std::string_view name, const THostValue& value) {
  ForgetPrograms();
  Items_.SetHostVariable(name, value);
  Compiled_ = false;
}

void TWebScript::SetHostConstant(std::string_view name, const THostValue& value) {
  ForgetPrograms();
  Items_.SetHostConstant(name, value);
  Compiled_ = false;
}

void TWebScript::RemoveHostItem(std::string_view name) {
  if (Running_) return;
  ForgetPrograms();
  Items_.RemoveHostItem(name);
  Compiled_ = false;
}

void TWebScript::ClearHostItems() {
  if (Running_) return;
  ForgetPrograms();
  Items_.ClearHostItems();
  Compiled_ = false;
}

TDataItem* TWebScript::SetDataItem(std::string_view name, const THostValue& value) {
  return Items_.SetDataItem(name, value);
}

}  // namespace tarvel
