/*
 * Attaches script code to events of host objects and runs it when they fire. EventAccessor
 * creates, changes or drops a binding; the binding owns an event script, prepared from the parent
 * script's host items, and plugs a handler into the object's event property. When the event fires,
 * the handler calls Run, which publishes the arguments, executes the code and reads changes back.
 * Bindings live in shared lists under the bridge's lock; dropped ones are destroyed after the lock
 * is released, or set aside while their code is running.
 */
#include "script/libs/event_bindings.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include "rtl/component.h"
#include "rtl/events.h"
#include "rtl/text.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"
#include "script/libs/method_func.h"
#include "script/libs/property_accessor.h"
#include "script/libs/utils_lib.h"

namespace tarvel {

namespace {

using TBindingList = std::vector<std::unique_ptr<TEventResponseObj>>;

// Bindings alive anywhere (listed or set aside), read without the lock.
std::atomic<size_t> gBindingCount{0};

// The binding map (by upper-case event name) and the bindings set aside
// because their code was running when they were dropped. Both guarded by
// the bridge's lock.
std::map<std::string, TBindingList>& Bindings() {
  // Never deleted, so the map stays usable while other static objects are being destroyed at exit.
  static auto* map = new std::map<std::string, TBindingList>();
  return *map;
}
TBindingList& SetAside() {
  static auto* list = new TBindingList();
  return *list;
}

// Takes a binding out of use: destroyed now, or once its code has ended.
void Dispose(std::unique_ptr<TEventResponseObj> binding, std::vector<std::unique_ptr<TEventResponseObj>>& later) {
  // The caller holds the bridge's lock. Unhooking comes first in both cases, so the event no
  // longer leads to a binding on its way out.
  binding->ResetHostEvent();
  // Destroying it now would free the event script beneath its own Execute. DropFinishedBindings
  // collects it after the run.
  if (binding->Running)
    SetAside().push_back(std::move(binding));
  else
    later.push_back(std::move(binding));
}

}  // namespace

// --- A binding ----------------------------------------------------------------------

TEventResponseObj::TEventResponseObj(TWebScript* parent, TObject* host, std::string eventName, std::string code,
                                     TEventHandler handler)
    : HostObject(host),
      ParentScript(parent),
      EventName(UpperCase(eventName)),
      Code(std::move(code)),
      Link(std::make_shared<TEventResponseObj*>(this)) {
  // Counted before the work that can throw, while the destructor does the matching decrement.
  gBindingCount.fetch_add(1, std::memory_order_relaxed);
  TObjectBridge& bridge = TObjectBridge::Instance();
  EventScript = std::make_unique<TWebScript>(nullptr);
  auto* utils = Create<TwsUtilsLib>(EventScript.get());
  utils->SetScript(EventScript.get());
  bridge.PublishRegistry(*EventScript);
  TRunningScript scope(EventScript.get());
  // Copies the parent's names and values as they are at binding time; later changes in the parent
  // do not reach the event script. Without a parent the loop is skipped.
  for (int i = 0; parent && i < parent->HostItemCount(); ++i) {
    const TDataItem* item = parent->HostItemAt(i);
    // Names the event script already has take precedence over the parent's.
    if (EventScript->FindHostItem(item->Name)) continue;
    // An object the parent holds is the event script's to use as well.
    const TValue& v = item->Value;
    // An integer in the handle range may still be just a number, so it must also prove to be a
    // live object before it is handed out.
    if (v.Kind() == TValueKind::Integer && InHandleRange(v.AsInteger())) {
      // EventAccessor already holds this lock while it constructs a binding, so the mutex must
      // allow the same thread to lock it again.
      std::lock_guard lock(bridge.Mutex());
      // The handle belongs to the parent, so it is looked up with the parent as the running
      // script.
      TRunningScript parentScope(parent);
      if (bridge.IsLiveObject(v.AsInteger()))
        if (TObject* object = bridge.ObjectArgument(v)) bridge.HandOut(object, EventScript.get());
    }
    // Everything arrives as a variable, including what was a constant in the parent.
    EventScript->SetHostVariable(item->Name, v);
  }
  // Hooking comes last, when the event script is complete. Without a matching property or a
  // handler the binding still keeps its code, but no event starts it.
  const TPropInfo* p = host->ClassInfo().FindProperty(PropertyNameOf(EventName));
  if (p && p->SetHandler && handler) p->SetHandler(*host, handler(this));
}

// Clearing the pointer behind Link tells whoever kept a copy of it that the binding is gone.
TEventResponseObj::~TEventResponseObj() {
  *Link = nullptr;
  gBindingCount.fetch_sub(1, std::memory_order_relaxed);
}

void TEventResponseObj::ResetHostEvent() {
  // ForgetBindingsOf clears HostObject, and then there is no event left to unhook.
  if (!HostObject) return;
  const TPropInfo* p = HostObject->ClassInfo().FindProperty(PropertyNameOf(EventName));
  if (p && p->SetHandler) p->SetHandler(*HostObject, std::any());
}

int32_t TEventResponseObj::SenderHandle() { return TObjectBridge::Instance().HandOut(HostObject, EventScript.get()); }

void TEventResponseObj::Run(const std::function<void(TWebScript&)>& addNames,
                            const std::function<void(TWebScript&)>& readBack,
                            std::initializer_list<std::string_view> names) {
  TWebScript& script = *EventScript;
  // Thrown before the guard below exists, so the outer run keeps its names and its Running flag.
  if (script.Running()) throw Exception("The event " + EventName + " was raised again by its own code");
  // Cleans up on every way out, including exceptions. Each name is looked up first because
  // addNames may have failed before setting all of them.
  struct TRunning {
    TEventResponseObj& Binding;
    TWebScript& Script;
    std::initializer_list<std::string_view> Names;
    ~TRunning() {
      Binding.Running = false;
      if (Script.FindHostItem("Sender")) Script.RemoveHostItem("Sender");
      for (std::string_view name : Names)
        if (Script.FindHostItem(name)) Script.RemoveHostItem(name);
    }
  } running{*this, script, names};
  Running = true;
  {
    // Handles are given out with the event script as the running one; the scope ends before
    // Execute.
    TRunningScript scope(&script);
    script.SetHostConstant("Sender", TValue(SenderHandle()));
    addNames(script);
  }
  // Set on every run, because EventAccessor may have replaced Code since the last one.
  script.SetText(Code);
  const bool ok = script.Execute();
  if (ok) {
    // Must happen before the guard removes the names that hold the results.
    readBack(script);
    return;
  }
  // A failed run becomes one exception with the messages on separate lines; readBack is skipped,
  // so the caller's arguments stay unchanged.
  std::string text;
  for (int i = 0; i < script.Msgs().Count(); ++i) {
    if (i) text += "\r\n";
    text += script.Msgs().Items(i).FormattedText();
  }
  throw Exception(text);
}

// --- The handlers of the base set ----------------------------------------------------

std::any NotifyEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TNotifyEvent>(binding, [](TEventResponseObj& b, TObject*) {
    b.Run([](TWebScript&) {}, NoReadBack, {});
  });
}

std::any KeyEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TKeyEvent>(binding, [](TEventResponseObj& b, TObject*, uint16_t& key, TShiftState) {
    b.Run([&key](TWebScript& s) { s.SetHostVariable("Key", TValue(static_cast<int32_t>(key))); },
          [&key](TWebScript& s) {
            // Only the low 16 bits are kept: 65 stays 65, while 65600 becomes 64.
            if (const TDataItem* item = s.FindHostItem("Key")) key = static_cast<uint16_t>(ValueToInteger(item->Value));
          },
          {"Key"});
  });
}

std::any KeyPressEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TKeyPressEvent>(binding, [](TEventResponseObj& b, TObject*, char& key) {
    b.Run([&key](TWebScript& s) { s.SetHostVariable("Key", TValue(std::string(1, key))); },
          [&key](TWebScript& s) {
            const TDataItem* item = s.FindHostItem("Key");
            const std::string text = item ? ValueToText(item->Value) : std::string();
            // The first character counts, so 'abc' gives 'a'; an empty text leaves the key as it
            // was.
            if (!text.empty()) key = text[0];
          },
          {"Key"});
  });
}

std::any MouseEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TMouseEvent>(
      binding, [](TEventResponseObj& b, TObject*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
        b.Run(
            [button, x, y](TWebScript& s) {
              s.SetHostConstant("Button", TValue(static_cast<int32_t>(button)));
              s.SetHostConstant("_X", TValue(x));
              s.SetHostConstant("_Y", TValue(y));
            },
            NoReadBack, {"Button", "_X", "_Y"});
      });
}

std::any MouseMoveEventHandler(TEventResponseObj* binding) {
  return BindingHandler<TMouseMoveEvent>(binding, [](TEventResponseObj& b, TObject*, TShiftState, int32_t x, int32_t y) {
    b.Run(
        [x, y](TWebScript& s) {
          s.SetHostConstant("_X", TValue(x));
          s.SetHostConstant("_Y", TValue(y));
        },
        NoReadBack, {"_X", "_Y"});
  });
}

// --- The event accessor ------------------------------------------------------------------

void EventAccessor(TMethodFunc& Func, int, const TArgList& Args, TValue& Result) {
  // One argument reads the event's code and two assign it; either way the result is the code bound
  // afterwards, or an empty string.
  TObjectBridge& bridge = TObjectBridge::Instance();
  Result = TValue(std::string());
  const bool setting = Args.Count() >= 2;
  // Both arguments are evaluated before the lock is taken, so no script expression runs under it.
  const std::string code = setting ? ValueToText(Args.Items(1)->Eval()) : std::string();
  TObject* host = bridge.ObjectArgument(Args.Items(0)->Eval());
  // Declared outside the locked block so that its contents are destroyed after the lock is
  // released.
  std::vector<std::unique_ptr<TEventResponseObj>> destroy;
  {
    std::lock_guard lock(bridge.Mutex());
    auto& map = Bindings();
    // The name is used as it stands, so it must already be in upper case for BindingCount to find
    // the list.
    auto list = map.find(Func.Name);
    if (list == map.end()) {
      // Reading or clearing an event nobody has bound creates no list.
      if (!setting || code.empty()) return;
      list = map.emplace(Func.Name, TBindingList()).first;
    }
    auto& bindings = list->second;
    auto found = std::find_if(bindings.begin(), bindings.end(),
                              [host](const auto& b) { return b->HostObject == host; });
    if (setting) {
      if (found != bindings.end()) {
        (*found)->Code = code;
        // Empty code means unbind; other code just replaces the text, and the event script with
        // its variables stays.
        if (code.empty()) {
          std::unique_ptr<TEventResponseObj> binding = std::move(*found);
          bindings.erase(found);
          Dispose(std::move(binding), destroy);
          // The erase invalidated the iterator, and the test at the end relies on it being valid.
          found = bindings.end();
        }
      } else if (!code.empty()) {
        const TPropInfo* p = host->ClassInfo().FindProperty(PropertyNameOf(Func.Name));
        TEventHandler handler = p ? bridge.EventHandler(p->TypeName) : nullptr;
        bindings.push_back(std::make_unique<TEventResponseObj>(Func.Engine, host, Func.Name, code, handler));
        // Adding may have moved the list's storage, so the iterator is taken afresh.
        found = bindings.end() - 1;
      }
    }
    if (found != bindings.end()) Result = TValue((*found)->Code);
  }
}

// --- Discarding -----------------------------------------------------------------------------

namespace {

// Takes the bindings that pick says out of every list.
template <class Pick>
std::vector<std::unique_ptr<TEventResponseObj>> TakeBindings(Pick pick) {
  // The caller holds the lock. Only bindings that are not running are returned; running ones go to
  // the list set aside.
  std::vector<std::unique_ptr<TEventResponseObj>> taken;
  for (auto& [name, bindings] : Bindings()) {
    for (auto it = bindings.begin(); it != bindings.end();) {
      if (pick(**it)) {
        std::unique_ptr<TEventResponseObj> b = std::move(*it);
        // Ownership is moved out first, because erase destroys the element and returns the next
        // position.
        it = bindings.erase(it);
        Dispose(std::move(b), taken);
      } else {
        ++it;
      }
    }
  }
  return taken;
}

}  // namespace

void DiscardScriptBindings(TWebScript* script) {
  std::vector<std::unique_ptr<TEventResponseObj>> destroy;
  {
    std::lock_guard lock(TObjectBridge::Instance().Mutex());
    destroy = TakeBindings([script](const TEventResponseObj& b) { return b.ParentScript == script; });
  }
  destroy.clear();  // outside the lock: destroying an event script releases its own objects
}

void DropFinishedBindings(const TWebScript* script) {
  // The count includes bindings set aside, so zero means neither list has anything to collect.
  if (gBindingCount.load(std::memory_order_relaxed) == 0) return;  // no lock at the end of every run
  std::vector<std::unique_ptr<TEventResponseObj>> destroy;
  {
    std::lock_guard lock(TObjectBridge::Instance().Mutex());
    // A binding without a host object can no longer be fired by it, so its script's end is the
    // time to remove it.
    destroy = TakeBindings([script](const TEventResponseObj& b) { return !b.HostObject && b.ParentScript == script; });
    auto& aside = SetAside();
    // This list is swept for every script, not just the one that ended.
    for (auto it = aside.begin(); it != aside.end();) {
      if (!(*it)->Running) {
        destroy.push_back(std::move(*it));
        it = aside.erase(it);
      } else {
        ++it;
      }
    }
  }
  destroy.clear();
}

// Takes no lock itself, so the caller must hold it. Bindings are only detached here;
// DropFinishedBindings removes them later.
void ForgetBindingsOf(const TObject* object) {
  for (auto& [name, bindings] : Bindings())
    for (auto& b : bindings)
      if (b->HostObject == object) b->HostObject = nullptr;
  for (auto& b : SetAside())
    if (b->HostObject == object) b->HostObject = nullptr;
}

void DiscardAllBindings() {
  std::vector<std::unique_ptr<TEventResponseObj>> destroy;
  {
    std::lock_guard lock(TObjectBridge::Instance().Mutex());
    destroy = TakeBindings([](const TEventResponseObj&) { return true; });
  }
  destroy.clear();
}

size_t BindingCount(std::string_view eventName) {
  std::lock_guard lock(TObjectBridge::Instance().Mutex());
  // Any letter case finds the list; bindings set aside are not counted.
  auto it = Bindings().find(UpperCase(eventName));
  return it == Bindings().end() ? 0 : it->second.size();
}

}  // namespace tarvel
