/*
 * Connects class wrappers, the object bridge and the attached engines. Wrappers join a manager
 * through SetWrapperManager, Loaded has them register their classes once, and Refresh then
 * publishes the registry to each attachment that has an engine. Wrappers and attachments that
 * arrive after Loaded are caught up on the spot. Manager and wrappers hold plain pointers to each
 * other, so whichever side goes first has to clear the other's. ExposeOwnerComponents does the
 * last step, making an owner's components known by class and, when asked, by name.
 */
#include "script/libs/wrapper_manager.h"

#include <algorithm>

#include "script/engine/web_script.h"
#include "script/engine/ws_lib.h"
#include "script/libs/object_bridge.h"

namespace tarvel {

// --- The manager ----------------------------------------------------------------

TwsWrapperManager::TwsWrapperManager(TComponent* AOwner) : TComponent(AOwner) {}

// Neither list is owned, so its members may outlive the manager and must not keep pointing to it.
TwsWrapperManager::~TwsWrapperManager() {
  for (TClassWrapper* w : Wrappers_) w->Manager_ = nullptr;
  for (TScriptAttachment* a : Attached_) a->Manager = nullptr;
}

const TClassRef& TwsWrapperManager::ClassType() {
  static const TClassRef ref = TClassDecl<TwsWrapperManager>("TwsWrapperManager", &TComponent::ClassType());
  return ref;
}

void TwsWrapperManager::Loaded() {
  if (Registered_) return;
  // The base set goes in ahead of the wrappers' own classes.
  RegisterBaseSet();
  // Walks a copy, so a RegistrationHook that makes wrappers join or leave cannot invalidate the
  // loop.
  for (TClassWrapper* w : std::vector<TClassWrapper*>(Wrappers_)) w->RegisterClasses();
  Registered_ = true;
  RefreshAll();
}

// Attaching twice keeps a single entry but refreshes again. Before Loaded nothing is published;
// its RefreshAll makes up for that.
void TwsWrapperManager::Attach(TScriptAttachment* attachment) {
  if (std::find(Attached_.begin(), Attached_.end(), attachment) == Attached_.end()) Attached_.push_back(attachment);
  attachment->Manager = this;
  if (Registered_) Refresh(*attachment);
}

void TwsWrapperManager::Detach(TScriptAttachment* attachment) {
  std::erase(Attached_, attachment);
  attachment->Manager = nullptr;
}

void TwsWrapperManager::RefreshAll() {
  for (TScriptAttachment* a : Attached_) Refresh(*a);
}

void TwsWrapperManager::Refresh(TScriptAttachment& a) {
  if (!a.Script || !a.Manager) return;
  TObjectBridge::Instance().PublishRegistry(*a.Script);
  if (!a.ExposeComponents) return;
  // The first refresh passes true and creates variables for the components; later ones pass false
  // and expose just their classes. The owner itself is offered as a variable each time.
  if (a.ExposeAsVariablesOnce) {
    ExposeOwnerComponents(a.Owner, a.Script, !a.Exposed);
    a.Exposed = true;
  } else {
    ExposeOwnerComponents(a.Owner, a.Script, false);
  }
}

// --- Class wrappers -----------------------------------------------------------------

TClassWrapper::TClassWrapper(TComponent* AOwner) : TComponent(AOwner) {}

// Without this the manager would keep a dangling pointer and call it in Loaded or in its
// destructor.
TClassWrapper::~TClassWrapper() {
  if (Manager_ && !Manager_->IsDestroying()) std::erase(Manager_->Wrappers_, this);
}

const TClassRef& TClassWrapper::ClassType() {
  static const TClassRef ref =
      TClassDecl<TClassWrapper>("TClassWrapper", &TComponent::ClassType())
          .Object("WrapperManager", "TwsWrapperManager", &TwsWrapperManager::ClassType, &TClassWrapper::WrapperManager,
                  &TClassWrapper::SetWrapperManager);
  return ref;
}

void TClassWrapper::SetWrapperManager(TwsWrapperManager* manager) {
  // Setting the same manager again must not move the wrapper in the list or register its classes
  // twice.
  if (manager == Manager_) return;
  if (Manager_) {
    std::erase(Manager_->Wrappers_, this);
    Manager_->RemoveFreeNotification(this);
  }
  Manager_ = manager;
  if (!Manager_) return;
  Manager_->Wrappers_.push_back(this);
  // Asks to be told of the manager's end, which Notification answers by clearing Manager_.
  Manager_->FreeNotification(this);
  // Loaded does its work once, so a late wrapper has to register itself and have the engines
  // refreshed.
  if (Manager_->Registered()) {
    RegisterClasses();
    Manager_->RefreshAll();
  }
}

void TClassWrapper::RegisterClasses() {
  if (RegistrationHook) RegistrationHook(this);
}

void TClassWrapper::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == Manager_) Manager_ = nullptr;
}

// --- Exposing an owner's components ------------------------------------------------------

namespace {

// Engines, libraries and functions are the script machinery itself and are kept out of what
// scripts see.
bool RunsScripts(const TComponent* c) {
  return dynamic_cast<const TWebScript*>(c) || dynamic_cast<const TwsLib*>(c) || dynamic_cast<const TwsFunc*>(c);
}

// One component: its class, and as a variable when asked.
void ExposeComponent(TComponent* c, TWebScript* engine, bool asVariable, std::string& added) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  bridge.ExposeClass(&c->ClassInfo(), true, true);
  if (!asVariable) return;
  // Without an engine the component becomes a constant of the bridge, and its name is not added to
  // the returned list.
  if (!engine) {
    bridge.RegisterConstant(c->Name(), TValue(bridge.HandOut(c, nullptr)));
    return;
  }
  // A name the engine already has is left as it is, so repeated refreshes neither replace it nor
  // report it again.
  if (engine->FindHostItem(c->Name())) return;
  const int32_t handle = bridge.HandOut(c, engine);
  // Tracked so that it counts as an object, never released by the bridge.
  bridge.Track(c, engine, false);
  TRunningScript scope(engine);
  engine->SetHostVariable(c->Name(), TValue(handle));
  added += c->Name() + "\r\n";
}

}  // namespace

std::string ExposeOwnerComponents(TComponent* owner, TWebScript* engine, bool asVariables) {
  std::string added;
  if (!owner) return added;
  TObjectBridge& bridge = TObjectBridge::Instance();
  std::vector<TComponent*> collected;
  // Collected from last to first and then walked in reverse, so components A, B, C are gathered as
  // C, B, A and exposed as A, B, C, after the owner.
  for (int i = owner->ComponentCount() - 1; i >= 0; --i) {
    TComponent* c = owner->Components(i);
    if (bridge.IsExcluded(&c->ClassInfo()) || RunsScripts(c) || c->Name().empty()) continue;
    collected.push_back(c);
  }
  // The owner passes none of the filters above and is a variable even when asVariables is false.
  ExposeComponent(owner, engine, true, added);
  for (auto it = collected.rbegin(); it != collected.rend(); ++it) ExposeComponent(*it, engine, asVariables, added);
  return added;
}

}  // namespace tarvel
