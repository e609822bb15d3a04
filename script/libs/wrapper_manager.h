// The wrapper manager: class wrappers register families of host classes
// with the object bridge, and the manager publishes the registry into the
// engines attached to it.
//
//   auto* manager = Create<TwsWrapperManager>(module);
//   auto* strings = Create<TwsTStringsLib>(module);
//   strings->SetWrapperManager(manager);
//   manager->Loaded();                      // registers once, publishes
//   manager->Attach(&attachment);           // an engine that may use objects
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rtl/component.h"

namespace tarvel {

class TWebScript;
class TwsWrapperManager;
class TClassWrapper;
class TMethodFunc;
class TArgList;
class TValue;

// An engine attached to a manager, with the component whose components it
// may see. It counts once it has an engine and its manager.
struct TScriptAttachment {
  TComponent* Owner = nullptr;
  TWebScript* Script = nullptr;
  TwsWrapperManager* Manager = nullptr;  // set by Attach
  bool ExposeComponents = false;
  bool ExposeAsVariablesOnce = false;
  bool Exposed = false;  // set by the manager
};

class TwsWrapperManager : public TComponent {
public:
  explicit TwsWrapperManager(TComponent* AOwner);
  ~TwsWrapperManager() override;
  std::string ClassName() const override { return "TwsWrapperManager"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  // Loading has ended: registers the base set and every wrapper's classes
  // and refreshes every attachment, once in the manager's life.
  void Loaded();
  bool Registered() const { return Registered_; }

  // Not owned; refreshed at once when the manager has registered.
  void Attach(TScriptAttachment* attachment);
  void Detach(TScriptAttachment* attachment);
  // Publishes the registry into the attachment's engine and exposes its
  // owner's components.
  void Refresh(TScriptAttachment& attachment);
  void RefreshAll();

  const std::vector<TClassWrapper*>& Wrappers() const { return Wrappers_; }

private:
  friend class TClassWrapper;
class TMethodFunc;
class TArgList;
class TValue;
  std::vector<TScriptAttachment*> Attached_;  // not owned
  std::vector<TClassWrapper*> Wrappers_;      // not owned, in the order they joined
  bool Registered_ = false;
};

// The base of every class wrapper: a component that belongs to a manager
// and registers its classes when the manager asks.
class TClassWrapper : public TComponent {
public:
  explicit TClassWrapper(TComponent* AOwner);
  ~TClassWrapper() override;
  std::string ClassName() const override { return "TClassWrapper"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  TwsWrapperManager* WrapperManager() const { return Manager_; }
  // Leaves the previous manager and joins this one at the end of its list;
  // a manager that has registered already has this wrapper register at
  // once and refreshes its attachments.
  void SetWrapperManager(TwsWrapperManager* manager);

  // Called with the wrapper before the classes are registered.
  std::function<void(TClassWrapper*)> RegistrationHook;

  // Descendants call the base first, then register their classes.
  virtual void RegisterClasses();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TwsWrapperManager;
  TwsWrapperManager* Manager_ = nullptr;  // not owned
};

// Exposes owner's components to engine (null: as process-wide constants):
// owner itself always as a variable, the others as variables or only their
// classes. Gives the names it added, each followed by CR LF.
std::string ExposeOwnerComponents(TComponent* owner, TWebScript* engine, bool asVariables);

// The base set's "Create": argument 0 is the class; a component class is
// built by its component constructor with argument 1 as owner (when it is
// a component), any other class by its base object constructor. Class
// libraries register it as the constructor of their own classes.
void ComponentCreation(TMethodFunc& Func, int Pattern, const TArgList& Args, TValue& Result);

// The base set: component creation and destruction, assign, find, count,
// component at index, index, "NIL", and the base event and enumeration
// types.
void RegisterBaseSet();

}  // namespace tarvel
