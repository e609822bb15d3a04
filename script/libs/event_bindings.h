// Event bindings: script code, given as text, bound to an event of a host
// object. When the object raises the event, the code runs in an engine of
// its own, with the event's parameters under fixed names ("Sender", "Key",
// "Button", "_X", "_Y").
//
// The bindings are shared by every engine and guarded by the object
// bridge's lock; an event script runs on the thread that raises the event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "script/libs/object_bridge.h"

namespace tarvel {

class TWebScript;

class TEventResponseObj {
public:
  // Builds the event script (with the utility library and the registry,
  // and the parent's host items copied in) and installs handler's result
  // in the host object's event property named like the event.
  TEventResponseObj(TWebScript* parent, TObject* host, std::string eventName, std::string code,
                    TEventHandler handler);
  ~TEventResponseObj();
  TEventResponseObj(const TEventResponseObj&) = delete;
  TEventResponseObj& operator=(const TEventResponseObj&) = delete;

  // Runs the code with "Sender" and the event's parameters, which addNames
  // puts into the event script and which are named in names; readBack takes
  // what the code left in them after a successful run. A failed run raises
  // the messages joined by CR LF.
  void Run(const std::function<void(TWebScript&)>& addNames, const std::function<void(TWebScript&)>& readBack,
           std::initializer_list<std::string_view> names);

  // The handle of the host object in the event script ("Sender").
  int32_t SenderHandle();
  // Resets the host object's event, if the object still exists.
  void ResetHostEvent();

  TObject* HostObject;       // not owned; null once the object is gone
  TWebScript* ParentScript;  // not owned
  std::unique_ptr<TWebScript> EventScript;
  std::string EventName;     // upper case
  std::string Code;
  bool Running = false;
  // What the installed handler holds: this binding, null once it is gone.
  std::shared_ptr<TEventResponseObj*> Link;
};

// The callback of the two functions of every exposed event property.
void EventAccessor(TMethodFunc& Func, int Pattern, const TArgList& Args, TValue& Result);

// Drops every binding that script made (resetting the host events), then
// releases script's objects.
void DiscardScriptBindings(TWebScript* script);
// Destroys bindings left without host object by script's runs, and bindings
// set aside while their code ran. Called at the end of a run.
void DropFinishedBindings(const TWebScript* script);
// The host object is being destroyed: its bindings no longer reach it.
// Called under the bridge's lock.
void ForgetBindingsOf(const TObject* object);
// Every binding of the process (library unload).
void DiscardAllBindings();
// The number of bindings under an event name (tests).
size_t BindingCount(std::string_view eventName);

// The handler of event type E for a binding: body runs with the binding
// while it lives. The handler holds the binding's link, not the binding: a
// binding dropped while its host event runs (its own code clears the
// event) leaves a null link, and once the host has let go of the handler
// only local copies are read.
template <class E, class Body>
std::any BindingHandler(TEventResponseObj* binding, Body body) {
  return E([link = binding->Link, body](auto&&... args) {
    std::shared_ptr<TEventResponseObj*> keep = link;
    Body run = body;
    if (TEventResponseObj* b = *keep) run(*b, args...);
  });
}

inline void NoReadBack(TWebScript&) {}

// The handlers of the base set's event types.
std::any NotifyEventHandler(TEventResponseObj* binding);
std::any KeyEventHandler(TEventResponseObj* binding);
std::any KeyPressEventHandler(TEventResponseObj* binding);
std::any MouseEventHandler(TEventResponseObj* binding);
std::any MouseMoveEventHandler(TEventResponseObj* binding);

}  // namespace tarvel
