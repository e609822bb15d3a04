/*
 * Keeps the process-wide registry of host classes with their methods, constants and types,
 * publishes it into script engines and runs the calls scripts make on it. Registration fills lists
 * sorted by name or class address; PublishRegistry turns them into engine functions and host
 * constants, and a call of such a function arrives at Dispatch, which resolves the first argument
 * through the handle table and runs the callback found for its class. The recursive Mutex_ guards
 * the registry, the tracked and protected objects and changes of the handle table. Objects made by
 * script constructors are tracked per engine and freed when its run ends, unless kept.
 */
#include "script/libs/object_bridge.h"

#include <algorithm>
#include <utility>

#include "rtl/component.h"
#include "rtl/exception.h"
#include "rtl/text.h"
#include "script/engine/script_errors.h"
#include "script/engine/web_script.h"
#include "script/libs/event_bindings.h"
#include "script/libs/method_func.h"
#include "script/libs/property_accessor.h"

namespace tarvel {

namespace {

// Read by Dispatch after a constructor's callback returns: true means the new object is tracked
// but not freed at the end of the run. Each Dispatch clears it on leaving, a nested one too, so a
// callback has to set it after its last call back into a script.
[[gnu::tls_model("initial-exec")]] thread_local bool tKeepCreatedObject = false;

// The object of the method call being dispatched on this thread, as
// Dispatch found it live for the calling engine. The callback's first look
// at that handle takes it from here (ObjectArgument), checking only that
// the handle still stands for it, instead of the whole look-up again.
struct TDispatched {
  // A null Object marks the record as empty or already used; Handle and Engine mean nothing then.
  int32_t Handle = 0;
  const void* Engine = nullptr;
  TObject* Object = nullptr;
};
[[gnu::tls_model("initial-exec")]] thread_local TDispatched tDispatched;

// The order of Methods_ and Consts_. Their searches find a place with CompareText and confirm the
// hit with SameText, so the two must agree on which names are equal.
bool LessName(const std::string& a, std::string_view b) { return CompareText(a, b) < 0; }

// The script type a published property is registered with; 0 for kinds
// that are not exposed (and events, which have functions of their own).
TTypeCode PropertyTypeCode(const TPropInfo& p) {
  switch (p.Kind) {
    case TTypeKind::Integer: return tcInteger;
    // Boolean types arrive as enumerations and are told apart by their type name alone. Other
    // enumerations pass as their ordinals, and RegisterEnumType supplies the value names as
    // constants.
    case TTypeKind::Enumeration: return IsBooleanTypeName(p.TypeName) ? tcBoolean : tcInteger;
    case TTypeKind::Float: return tcFloat;
    case TTypeKind::Char:
    case TTypeKind::WChar:
    case TTypeKind::SString:
    case TTypeKind::LString:
    case TTypeKind::WString:
    case TTypeKind::Set: return tcString;
    case TTypeKind::Variant: return tcAll;
    case TTypeKind::Class: return tcObject;
    default: return 0;
  }
}

// The nearest class in cls's line that says how to find a collection's
// item class: the collection classes.
const TClassRef* CollectionClass(const TClassRef* cls) {
  for (; cls; cls = cls->Parent)
    if (cls->ItemClassOf) return cls;
  return nullptr;
}

}  // namespace

bool IsBooleanTypeName(std::string_view name) {
  for (std::string_view b : {"BOOLEAN", "WORDBOOL", "BYTEBOOL", "LONGBOOL"})
    if (SameText(name, b)) return true;
  return false;
}

// --- Patterns ------------------------------------------------------------------

std::string PatternText(const TTypes& pattern) {
  // Writes the codes in decimal with tabs between them, so codes 3 and 12 become "3", a tab and
  // "12". An empty pattern gives an empty text, which TEvalFuncObj::AddPattern then drops.
  std::string text;
  for (int i = 0; i < pattern.Count(); ++i) {
    if (i) text += '\t';
    text += std::to_string(pattern.Get(i));
  }
  return text;
}

TTypes PatternFromText(const std::string& text) {
  TTypes t;
  size_t start = 0;
  // For "3", a tab and "12" the text has 4 characters and start goes 0, 2, 5: the last number
  // finds no tab, takes the text's end instead, and start then lies past it. The test for an empty
  // text keeps std::stol from being given an empty piece, on which it throws.
  while (start <= text.size() && !text.empty()) {
    size_t tab = text.find('\t', start);
    if (tab == std::string::npos) tab = text.size();
    t.Add(static_cast<TTypeCode>(std::stol(text.substr(start, tab - start))));
    start = tab + 1;
  }
  return t;
}

void TEvalFuncObj::AddPattern(const std::string& text) {
  // One entry may collect patterns from a class and many of its descendants (RegisterMethod), so
  // the same text can come in repeatedly and is kept once, in order of arrival.
  if (text.empty() || std::find(Patterns.begin(), Patterns.end(), text) != Patterns.end()) return;
  Patterns.push_back(text);
}

int TRegisteredMethod::IndexOfClass(const TClassRef* cls) const {
  // Classes is sorted by address and Entries runs parallel to it, so one index serves both. The
  // answer is -1 when cls itself has no entry; ancestors are left to EntryFor.
  auto it = std::lower_bound(Classes.begin(), Classes.end(), cls);
  return it != Classes.end() && *it == cls ? static_cast<int>(it - Classes.begin()) : -1;
}

TEvalFuncObj* TRegisteredMethod::EntryFor(const TClassRef* cls) {
  // The nearest class wins. If B derives from A and C from B, and only A and C have entries, a
  // call on a B gets A's entry and a call on a C gets its own.
  for (; cls; cls = cls->Parent)
    if (int i = IndexOfClass(cls); i >= 0) return &Entries[static_cast<size_t>(i)];
  return nullptr;
}

// A marker in the registry: WrapPlainFunction files a plain function's patterns under this class,
// and Dispatch looks for it to learn that a method name also belongs to a plain function.
const TClassRef& TWrappedProcedure::ClassType() {
  static const TClassRef ref = TClassDecl<TWrappedProcedure>("TWrappedProcedure", &TObject::ClassType());
  return ref;
}

// --- The registry ------------------------------------------------------------------

TObjectBridge& TObjectBridge::Instance() {
  // Never destroyed: objects may still be destroyed, and ask it about
  // their handles, while the process exits.
  static TObjectBridge* bridge = new TObjectBridge();
  return *bridge;
}

TObjectBridge::TObjectBridge() {
  // ExposeClass turns the excluded classes away by name. A member with a reserved name is
  // registered with an underscore in front, so SCRIPT becomes _SCRIPT.
  Excluded_ = {"TWebScript", "TwsLib", "TwsFunc"};
  Reserved_ = {"SCRIPT", "BEGIN"};
  // Static, so that the address passed on below stays valid after the constructor returns. The
  // hooks reach the bridge through Instance(), so neither may run before this constructor has
  // finished.
  static const TScriptBridgeHooks hooks{
      [](TWebScript* engine) { Instance().ReleaseScriptObjects(engine); },
      [](TWebScript* engine) { Instance().ScriptDestroyed(engine); },
  };
  SetObjectDestroyedHook(&TObjectBridge::ObjectDestroyed);
  SetScriptBridgeHooks(&hooks);
  SetObjectDetector(this);
}

TObjectBridge::~TObjectBridge() = default;

TRegisteredMethod* TObjectBridge::FindMethodLocked(std::string_view name) const {
  // The caller holds Mutex_. Methods_ owns its elements through pointers, so the result stays
  // valid while other methods are inserted, until Unload clears the list.
  auto it = std::lower_bound(Methods_.begin(), Methods_.end(), name,
                             [](const std::unique_ptr<TRegisteredMethod>& m, std::string_view n) {
                               return LessName(m->Name, n);
                             });
  return it != Methods_.end() && SameText((*it)->Name, name) ? it->get() : nullptr;
}

const TRegisteredMethod* TObjectBridge::FindMethod(std::string_view name) const {
  std::lock_guard lock(Mutex_);
  return FindMethodLocked(name);
}

bool TObjectBridge::IsRegistered(const TClassRef* cls) const {
  std::lock_guard lock(Mutex_);
  return std::binary_search(Registered_.begin(), Registered_.end(), cls);
}

bool TObjectBridge::IsExcluded(const TClassRef* cls) const {
  for (const std::string& name : Excluded_)
    if (SameText(cls->Name, name)) return true;
  return false;
}

// --- Exposing classes ---------------------------------------------------------------

void TObjectBridge::ExposeClass(const TClassRef* cls, bool withAncestors, bool withProperties) {
  std::lock_guard lock(Mutex_);
  // A class already registered is not walked again, so whatever its properties depend on, such as
  // event types, has to be registered before it.
  if (!cls || IsExcluded(cls) || std::binary_search(Registered_.begin(), Registered_.end(), cls)) return;
  if (withAncestors && cls->Parent) ExposeClass(cls->Parent, true, false);
  if (!withProperties) return;
  // Registered before its properties, so that a property of its own class
  // ends the recursion.
  Registered_.insert(std::lower_bound(Registered_.begin(), Registered_.end(), cls), cls);
  // ClassHandle may have given out a handle while the class was still unregistered. Without this
  // mark RegisteredClass would go on answering null for it.
  if (auto it = ClassHandles_.find(cls); it != ClassHandles_.end()) Handles_.SetRegistered(it->second, true);
  RegistryChanged();
  ExposeProperties(cls);
}

void TObjectBridge::ExposeProperties(const TClassRef* cls) {
  std::vector<const TPropInfo*> props = cls->PublishedProperties();
  for (auto it = props.rbegin(); it != props.rend(); ++it) {
    const TPropInfo& p = **it;
    std::string name = p.Name;
    // RegisterMethod makes the same check once more; the prefixed name no longer matches a
    // reserved one, so it gets a single underscore.
    for (const std::string& reserved : Reserved_)
      if (SameText(name, reserved)) name = "_" + name;
    if (p.Kind == TTypeKind::Method) {
      // An event whose type has no handler yet is left out, and a later RegisterEventType does not
      // bring it back. Event types therefore come before the classes that publish them.
      if (!EventHandler(p.TypeName)) continue;
      RegisterMethod(*cls, name, &EventAccessor, {tcObject}, mkEvent, tcString);
      RegisterMethod(*cls, name, &EventAccessor, {tcObject, tcString}, mkEvent, tcString | tcVoid);
      continue;
    }
    const TTypeCode type = PropertyTypeCode(p);
    if (type == 0) continue;
    if (p.Kind == TTypeKind::Enumeration && type == tcInteger && p.EnumType) RegisterEnumType(*p.EnumType);
    if (p.Kind == TTypeKind::Set && p.EnumType) RegisterEnumType(*p.EnumType);
    if (p.Kind == TTypeKind::Class && p.PropClass()) {
      ExposeClass(p.PropClass(), false, true);
      // Finding the item class takes a live instance built through CreateComponent, so only
      // component classes are looked at.
      if (CollectionClass(p.PropClass()) && cls->InheritsFrom(&TComponent::ClassType())) ExposeCollectionItems(cls, p);
    }
    RegisterProperty(*cls, name, &PropertyAccessor, type, !p.Set);
  }
}

// A component's collection property: the item class is known only from an
// instance, so one is built without owner for the look and freed again.
void TObjectBridge::ExposeCollectionItems(const TClassRef* cls, const TPropInfo& prop) {
  if (!cls->CreateComponent || !prop.Get) return;
  TComponent* temporary = cls->CreateComponent(nullptr);
  try {
    TPropValue v = prop.Get(*temporary);
    // The getter may deliver another kind of value or a null object, and then there is no item
    // class to learn. The search below starts at the collection's actual class, which may be a
    // descendant of the declared one, and ExposeClass passes over a null item class.
    TObject* collection = std::holds_alternative<TObject*>(v) ? std::get<TObject*>(v) : nullptr;
    if (collection)
      if (const TClassRef* holder = CollectionClass(&collection->ClassInfo()))
        ExposeClass(holder->ItemClassOf(*collection), false, true);
  } catch (...) {
    Free(temporary);
    throw;
  }
  Free(temporary);
}

void TObjectBridge::RegisterClasses(const std::vector<const TClassRef*>& classes) {
  for (const TClassRef* cls : classes) ExposeClass(cls, true, true);
}

// --- Registering methods, constants and types --------------------------------------

void TObjectBridge::AddMethodPattern(TEvalFuncObj& entry, const TTypes& pattern) {
  entry.AddPattern(PatternText(pattern));
}

void TObjectBridge::RegisterMethod(const TClassRef& cls, std::string_view name, TMethodCallback callback,
                                   const TTypes& pattern, TMethodKind kind, TTypeCode resultType) {
  std::lock_guard lock(Mutex_);
  // Exposing the class registers its published properties, which come back into this method while
  // the lock is held; that is one reason the mutex has to be recursive. It also means that a
  // property is registered before an explicit method of the same name.
  ExposeClass(&cls, true, true);
  std::string methodName(name);
  for (const std::string& reserved : Reserved_)
    if (SameText(methodName, reserved)) methodName = "_" + methodName;
  TRegisteredMethod* method = FindMethodLocked(methodName);
  if (method) {
    // When cls or an ancestor has an entry and the result type is the one recorded, only the
    // pattern is new: the callback and kind passed in are not stored.
    TEvalFuncObj* entry = method->EntryFor(&cls);
    if (entry && resultType == method->ResultType) {
      // The entry may be an ancestor's: its callback then serves cls too.
      AddMethodPattern(*entry, pattern);
      return;
    }
    // The result type belongs to the name, not to one class, and only grows. A name registered
    // with tcString for one class and tcVoid for another ends up as tcString | tcVoid for both.
    method->ResultType |= resultType;
    if (int i = method->IndexOfClass(&cls); i >= 0) {
      AddMethodPattern(method->Entries[static_cast<size_t>(i)], pattern);
      return;
    }
    auto at = std::lower_bound(method->Classes.begin(), method->Classes.end(), &cls);
    // Kept as a number because the insertion below invalidates the iterator. Entries must receive
    // its element at the same index, say 2 in both, or IndexOfClass would lead to another class's
    // callback.
    const auto place = at - method->Classes.begin();
    method->Classes.insert(at, &cls);
    TEvalFuncObj entryNew{callback, {}, kind};
    AddMethodPattern(entryNew, pattern);
    method->Entries.insert(method->Entries.begin() + place, std::move(entryNew));
    RegistryChanged();
    return;
  }
  auto created = std::make_unique<TRegisteredMethod>();
  created->Name = methodName;
  created->ResultType = resultType;
  created->Classes.push_back(&cls);
  TEvalFuncObj entry{callback, {}, kind};
  AddMethodPattern(entry, pattern);
  created->Entries.push_back(std::move(entry));
  auto at = std::lower_bound(Methods_.begin(), Methods_.end(), methodName,
                             [](const std::unique_ptr<TRegisteredMethod>& m, const std::string& n) {
                               return LessName(m->Name, n);
                             });
  Methods_.insert(at, std::move(created));
  RegistryChanged();
}

void TObjectBridge::RegisterProcedure(const TClassRef& cls, std::string_view name, TMethodCallback callback,
                                      const TTypes& pattern) {
  RegisterMethod(cls, name, callback, pattern, mkMethod, tcVoid);
}

void TObjectBridge::RegisterFunction(const TClassRef& cls, std::string_view name, TMethodCallback callback,
                                     const TTypes& pattern, TTypeCode resultType) {
  RegisterMethod(cls, name, callback, pattern, mkMethod, resultType);
}

void TObjectBridge::RegisterConstructor(const TClassRef& cls, std::string_view name, TMethodCallback callback,
                                        const TTypes& pattern) {
  RegisterMethod(cls, name, callback, pattern, mkConstructor, tcObject);
}

void TObjectBridge::RegisterDestructor(const TClassRef& cls, std::string_view name, TMethodCallback callback) {
  RegisterMethod(cls, name, callback, {tcObject}, mkDestructor, tcVoid);
}

void TObjectBridge::RegisterProperty(const TClassRef& cls, std::string_view name, TMethodCallback accessor,
                                     TTypeCode type, bool readOnly) {
  // For a new name of type tcInteger this call creates the method with the reading pattern. The
  // second call then differs in result type, so it gets past RegisterMethod's early return, widens
  // the result to tcInteger | tcVoid and adds the writing pattern to the same entry.
  RegisterMethod(cls, name, accessor, {tcObject}, mkProperty, type);
  if (!readOnly) RegisterMethod(cls, name, accessor, {tcObject, type}, mkProperty, type | tcVoid);
}

void TObjectBridge::RegisterEventType(std::string_view eventType, TEventHandler handler) {
  std::lock_guard lock(Mutex_);
  // The first handler registered for a type stays; a later one is dropped.
  for (auto& [type, h] : Events_)
    if (SameText(type, eventType)) return;
  Events_.emplace_back(std::string(eventType), handler);
}

TEventHandler TObjectBridge::EventHandler(std::string_view eventType) const {
  std::lock_guard lock(Mutex_);
  for (auto& [type, h] : Events_)
    if (SameText(type, eventType)) return h;
  return nullptr;
}

void TObjectBridge::RegisterConstant(std::string_view name, const TValue& value) {
  std::lock_guard lock(Mutex_);
  auto at = std::lower_bound(Consts_.begin(), Consts_.end(), name,
                             [](const TRegisteredConst& c, std::string_view n) { return LessName(c.Name, n); });
  if (at != Consts_.end() && SameText(at->Name, name)) return;  // the first value wins
  Consts_.insert(at, TRegisteredConst{std::string(name), value});
}

bool TObjectBridge::RegisterEnumType(const TEnumType& type) {
  // True is returned for Boolean types only, whose value names are not recorded. False says
  // nothing about novelty: it comes both for a type just added and for a name already known.
  if (IsBooleanTypeName(type.Name)) return true;
  // A type with an ElementType takes its names and ordinals from there but is filed under its own
  // name.
  const TEnumType& values = type.ElementType ? *type.ElementType : type;
  std::lock_guard lock(Mutex_);
  for (const TRegisteredType& t : Types_)
    if (SameText(t.Name, type.Name)) return false;
  TRegisteredType registered{type.Name, values.Names, values.Ordinals};
  Types_.push_back(std::move(registered));
  return false;
}

// --- Handles ------------------------------------------------------------------------

int32_t TObjectBridge::ClassHandle(const TClassRef* cls) {
  std::lock_guard lock(Mutex_);
  // A class has one handle for as long as the process runs: Unload only takes the registered mark
  // off it, and ExposeClass puts the mark back. A class may have a handle without being
  // registered, in which case ClassArgument refuses it.
  auto [it, added] = ClassHandles_.try_emplace(cls, 0);
  if (added) {
    it->second = Handles_.AddClass(cls);
    Handles_.SetRegistered(it->second, std::binary_search(Registered_.begin(), Registered_.end(), cls));
  }
  return it->second;
}

int32_t TObjectBridge::HandOut(TObject* object, const TWebScript* engine) {
  // A null object becomes 0. A null engine makes the handle public, which opens the object to
  // every engine, so an object meant for one script must be handed out with its engine.
  if (!object) return 0;
  std::lock_guard lock(Mutex_);
  const int32_t handle = EnsureHandle(object);
  if (engine)
    Handles_.HandTo(handle, engine);
  else
    Handles_.MakePublic(handle);
  return handle;
}

void TObjectBridge::ObjectDestroyed(TObject* object, int32_t handle) {
  TObjectBridge& bridge = Instance();
  std::lock_guard lock(bridge.Mutex_);
  // Removed only while it still names this object, so that an outdated number cannot take away a
  // handle that belongs to another one.
  if (bridge.Handles_.Object(handle) == object) bridge.Handles_.Remove(handle);
  auto& tracked = bridge.Tracked_;
  auto at = std::lower_bound(tracked.begin(), tracked.end(), object,
                             [](const TAllocatedObj& r, const TObject* o) { return r.Object < o; });
  while (at != tracked.end() && at->Object == object) {
    // ToFreeAtEnd_ counts the tracked records with FreeAtEnd set and has to follow each change of
    // them: ReleaseScriptObjects takes zero to mean there is nothing to free.
    if (at->FreeAtEnd) bridge.ToFreeAtEnd_.fetch_sub(1, std::memory_order_relaxed);
    at = tracked.erase(at);
  }
  bridge.Protected_.erase(object);
  ForgetBindingsOf(object);
}

// The questions below are asked for every method call and every look at a
// handle's type: they read the handle table without the lock.

namespace {

// The object of a live handle that engine may use, with the lock taken
// only for an object handed to more engines than its slot holds.
TObject* UsableObject(const THandleTable& handles, std::recursive_mutex& mutex, int32_t handle,
                      const void* engine, bool trackedOnly) {
  const THandleTable::TLive live = handles.Live(handle, engine);
  if (!live.Object || (trackedOnly && !live.Tracked)) return nullptr;
  if (live.HandedTo == THandleTable::TEngineCheck::Yes) return live.Object;
  if (live.HandedTo == THandleTable::TEngineCheck::No) return nullptr;
  std::lock_guard lock(mutex);
  return handles.HandedToLocked(handle, engine) ? live.Object : nullptr;
}

}  // namespace

TObject* TObjectBridge::LiveObject(int32_t handle, const void* engine) const {
  return UsableObject(Handles_, Mutex_, handle, engine, false);
}

bool TObjectBridge::IsRegisteredClass(int32_t handle) const {
  return InHandleRange(handle) && Handles_.RegisteredClass(handle);
}

bool TObjectBridge::IsTrackedObject(int32_t handle) const {
  // The question is asked for the engine current on this thread, so an object handed only to
  // another engine gives false here even though it is tracked.
  return InHandleRange(handle) && UsableObject(Handles_, Mutex_, handle, TRunningScript::Current(), true);
}

bool TObjectBridge::IsLiveObject(int32_t handle) const {
  return InHandleRange(handle) && LiveObject(handle, TRunningScript::Current()) != nullptr;
}

TObject* TObjectBridge::ObjectArgument(const TValue& value) {
  if (value.Kind() == TValueKind::Integer && InHandleRange(value.AsInteger())) {
    const int32_t handle = value.AsInteger();
    if (tDispatched.Object && tDispatched.Handle == handle) {
      // Taken out, so the short way serves one look only; a second look at the same handle goes
      // through LiveObject.
      TObject* object = std::exchange(tDispatched.Object, nullptr);
      // A nested call may have destroyed the object, after which TDispatchedScope puts the old
      // record back. The handle must therefore still name the object, and the engine must be the
      // one the object was checked for. Otherwise the full look-up below decides.
      if (Handles_.Object(handle) == object && tDispatched.Engine == TRunningScript::Current()) return object;
    }
    if (TObject* object = LiveObject(handle, TRunningScript::Current())) return object;
  }
  throw ERTE("La variable no hace referencia a un objeto");
}

bool TObjectBridge::StandsFor(int32_t handle, const TObject* object) const {
  return handle != 0 && Handles_.Object(handle) == object;
}

const TClassRef* TObjectBridge::ClassArgument(const TValue& value) {
  // A class handle passes only while its class is registered; any other ends in the same error as
  // a plain number.
  if (value.Kind() == TValueKind::Integer && InHandleRange(value.AsInteger()))
    if (const TClassRef* cls = Handles_.RegisteredClass(value.AsInteger())) return cls;
  throw ERTE("La variable no hace referencia a un objeto");
}

// --- Tracking and releasing -----------------------------------------------------------

void TObjectBridge::SetKeepCreatedObject(bool keep) { tKeepCreatedObject = keep; }

bool TObjectBridge::KeepCreatedObject() { return tKeepCreatedObject; }

void TObjectBridge::Track(TObject* object, const TWebScript* script, bool freeAtEnd) {
  if (!object) return;
  std::lock_guard lock(Mutex_);
  auto at = std::lower_bound(Tracked_.begin(), Tracked_.end(), object,
                             [](const TAllocatedObj& r, const TObject* o) { return r.Object < o; });
  // An object tracked twice keeps its first script, and freeing at the end can be switched off but
  // not on: true followed by false leaves the object alive after the run, and false followed by
  // true changes nothing.
  if (at != Tracked_.end() && at->Object == object) {
    if (at->FreeAtEnd && !freeAtEnd) ToFreeAtEnd_.fetch_sub(1, std::memory_order_relaxed);
    at->FreeAtEnd = at->FreeAtEnd && freeAtEnd;
    return;
  }
  // The mark on the handle lets IsTrackedObject answer without searching Tracked_, so the mark and
  // the record are set and dropped together.
  Handles_.SetTracked(EnsureHandle(object), true);
  Tracked_.insert(at, TAllocatedObj{object, script, freeAtEnd});
  if (freeAtEnd) ToFreeAtEnd_.fetch_add(1, std::memory_order_relaxed);
}

// A handle, even one handed to no engine, makes the object tell the bridge
// when it goes, so that no later object at its address inherits its record.
int32_t TObjectBridge::EnsureHandle(TObject* object) {
  int32_t handle = object->ObjectHandle();
  // A stored number that the table no longer links to this object counts as no handle, and a new
  // one is made.
  if (handle == 0 || Handles_.Object(handle) != object) {
    handle = Handles_.AddObject(object);
    object->SetObjectHandle(handle);
  }
  return handle;
}

size_t TObjectBridge::TrackedCount() const {
  std::lock_guard lock(Mutex_);
  return Tracked_.size();
}

void TObjectBridge::ReleaseScriptObjects(const TWebScript* script) {
  // Ahead of the early return, because a run may leave finished bindings behind without having
  // created an object to free.
  DropFinishedBindings(script);
  // The end of every run comes here: a run that created nothing to free
  // (every page that uses no object) takes no lock.
  if (ToFreeAtEnd_.load(std::memory_order_relaxed) == 0) return;
  // Taken out under the lock, released outside it: releasing one object
  // may destroy others (a component's owned components), which leave the
  // table as they go, so each is looked at again before its turn.
  std::vector<std::pair<TObject*, int32_t>> release;
  {
    std::lock_guard lock(Mutex_);
    // Closes the gaps in place: with records A, B and C of which only B is released, C moves to
    // B's place and the tail is erased. The kept records stay in address order, which the binary
    // searches on Tracked_ need. A null script selects the records of every engine.
    auto keep = Tracked_.begin();
    for (auto& r : Tracked_) {
      if ((!script || r.Script == script) && r.FreeAtEnd) {
        release.emplace_back(r.Object, r.Object->ObjectHandle());
        Handles_.SetTracked(release.back().second, false);
        // Counted down here because the record leaves Tracked_ now; when the object is destroyed
        // later, ObjectDestroyed finds no record and does not count it a second time.
        ToFreeAtEnd_.fetch_sub(1, std::memory_order_relaxed);
      } else {
        *keep++ = r;
      }
    }
    Tracked_.erase(keep, Tracked_.end());
  }
  for (auto [object, handle] : release) {
    {
      std::lock_guard lock(Mutex_);
      // The handle decides, not the address alone: a new object that has taken over the address of
      // a destroyed one has a handle of its own.
      if (Handles_.Object(handle) != object) continue;  // gone with another one
    }
    try {
      FreeObject(object);
    } catch (...) {
      // A failing release does not stop the others.
    }
  }
}

void TObjectBridge::ScriptDestroyed(TWebScript* script) {
  DiscardScriptBindings(script);
  ReleaseScriptObjects(script);
  std::lock_guard lock(Mutex_);
  // Handles remember engines by address. Left in place, this one would open the old objects to a
  // later engine created at the same address.
  Handles_.ForgetEngine(script);
}

void TObjectBridge::Unload() {
  {
    std::lock_guard lock(Mutex_);
    Methods_.clear();
    Registered_.clear();
    for (const auto& [cls, handle] : ClassHandles_) Handles_.SetRegistered(handle, false);
    RegistryChanged();
    Consts_.clear();
    Types_.clear();
    Events_.clear();
  }
  DiscardAllBindings();
  ReleaseScriptObjects(nullptr);
  std::lock_guard lock(Mutex_);
  // What is left, such as objects tracked with FreeAtEnd false, lives on with its handles but no
  // longer counts as tracked.
  for (const TAllocatedObj& r : Tracked_) Handles_.SetTracked(r.Object->ObjectHandle(), false);
  Tracked_.clear();
  ToFreeAtEnd_.store(0, std::memory_order_relaxed);
}

// --- Protection ------------------------------------------------------------------------

void TObjectBridge::Protect(TObject* object) {
  std::lock_guard lock(Mutex_);
  // Having a handle is what brings a dying object to ObjectDestroyed, which takes it out of
  // Protected_.
  EnsureHandle(object);
  Protected_.insert(object);
}

void TObjectBridge::Unprotect(TObject* object) {
  std::lock_guard lock(Mutex_);
  Protected_.erase(object);
}

bool TObjectBridge::IsProtected(const TObject* object) const {
  std::lock_guard lock(Mutex_);
  return Protected_.count(object) != 0;
}

void TObjectBridge::CheckChangeable(const TObject* object) const {
  if (!object || !IsProtected(object)) return;
  // Only the message depends on this: a component with a name is reported by it, anything else by
  // its class.
  const auto* component = dynamic_cast<const TComponent*>(object);
  const std::string name = component && !component->Name().empty() ? component->Name() : object->ClassName();
  throw ERTE("The object " + name + " belongs to the server: a script cannot free, rename, move or change it");
}

// --- Publishing ---------------------------------------------------------------------------

void TObjectBridge::WrapPlainFunction(TWebScript& script, const TRegisteredMethod& method) {
  TFunction* plain = script.FindFunction(method.Name);
  // The engine has to let go of the function before owned adopts it, or it would have two owners;
  // the wrapper also needs the name free.
  script.RemoveFunction(plain);
  std::unique_ptr<TFunction> owned(plain);
  // Filed under the marker class with a null callback. PublishRegistry then copies these patterns
  // to the wrapper together with those of the host methods, so the engine accepts both ways of
  // calling the name.
  for (const TTypes& pattern : owned->Patterns)
    RegisterMethod(TWrappedProcedure::ClassType(), method.Name, nullptr, pattern, mkWrapped, owned->ResultType);
  auto wrapper = std::make_unique<TWrapperFunctionFunc>(std::move(owned), &script);
  script.AddFunction(std::move(wrapper));
}

void TObjectBridge::PublishRegistry(TWebScript& script) {
  std::lock_guard lock(Mutex_);
  TRunningScript scope(&script);
  bool changed = false;
  for (size_t m = Methods_.size(); m-- > 0;) {
    TRegisteredMethod& method = *Methods_[m];
    TFunction* f = script.FindFunction(method.Name);
    if (!f) {
      f = script.AddFunction(std::make_unique<TMethodFunc>(method.Name, method.ResultType));
      changed = true;
    } else if (!dynamic_cast<TMethodFunc*>(f)) {
      // Replaces the function in the engine's table, so f has to be looked up again. A wrapper
      // from an earlier publishing is itself a TMethodFunc and does not come here a second time.
      WrapPlainFunction(script, method);
      f = script.FindFunction(method.Name);
      changed = true;
    }
    // A name whose registrations have since widened its results widens the
    // function's too, so that no method's result fails the result check.
    f->ResultType |= method.ResultType;
    for (size_t e = method.Entries.size(); e-- > 0;)
      for (const std::string& text : method.Entries[e].Patterns) {
        // The counts tell whether AddPattern really added something. Publishing a registry that
        // brings no new function or pattern leaves changed false, and the script is not marked for
        // compiling again.
        const int before = f->PatternCount();
        f->AddPattern(PatternFromText(text));
        changed |= f->PatternCount() != before;
      }
  }
  // A name the script already has is left alone, so the order of these loops settles clashes:
  // class names go before constants, and constants before enumeration values. Ancestors get a
  // constant as well, even where they are not registered themselves.
  for (size_t c = Registered_.size(); c-- > 0;)
    for (const TClassRef* cls = Registered_[c]; cls; cls = cls->Parent)
      if (!script.FindHostItem(cls->Name)) script.SetHostConstant(cls->Name, TValue(ClassHandle(cls)));
  for (size_t c = Consts_.size(); c-- > 0;)
    if (!script.FindHostItem(Consts_[c].Name)) script.SetHostConstant(Consts_[c].Name, Consts_[c].Value);
  // Types_ is in order of registration and is walked from the end, so of two types sharing a value
  // name the one registered last provides the constant.
  for (size_t t = Types_.size(); t-- > 0;) {
    const TRegisteredType& type = Types_[t];
    for (size_t v = type.Names.size(); v-- > 0;)
      if (!script.FindHostItem(type.Names[v])) script.SetHostConstant(type.Names[v], TValue(type.Ordinals[v]));
  }
  if (changed) script.MarkNotCompiled();
}

// --- Dispatching ------------------------------------------------------------------------------

// A method function meets few classes, and the registry changes only while
// libraries register: the answer of the lookup by name and class is kept in
// the function. Failures are not kept; they end the run anyway.
const TDispatchMemo& TObjectBridge::DispatchTarget(TMethodFunc& func, const TClassRef* cls, bool classCall) {
  const uint64_t version = RegistryVersion();
  // classCall is part of the key: a memo made for a call on an object has not passed the
  // constructor test below and must not answer a call on the class. A memo from before a change of
  // the registry fails on its version.
  for (const TDispatchMemo& memo : func.Memos)
    if (memo.Version == version && memo.Cls == cls && memo.ClassCall == classCall) return memo;
  std::lock_guard lock(Mutex_);
  TRegisteredMethod* method = FindMethodLocked(func.Name);
  TEvalFuncObj* found = method ? method->EntryFor(cls) : nullptr;
  // An entry made by WrapPlainFunction has no callback and counts as no method here.
  if (!found || !found->Callback) throw ERTE("No existe el método " + func.Name + " para la clase " + cls->Name);
  if (classCall && found->Kind != mkConstructor)
    throw ERTE(func.Name + " no es un constructor para la clase " + cls->Name);
  // The places are filled in turn, so a fifth class overwrites the first. NextMemo wraps from 255
  // to 0, and since 256 is a multiple of the 4 places the turn is not disturbed.
  TDispatchMemo& memo = func.Memos[func.NextMemo++ % func.Memos.size()];
  // Read under the lock, which every change of the registry holds.
  memo = TDispatchMemo{cls, classCall, RegistryVersion_.load(std::memory_order_relaxed), found->Callback,
                       found->Kind};
  return memo;
}

void TObjectBridge::Dispatch(TMethodFunc& func, int pattern, const TArgList& args, TValue& result) {
  struct TKeepReset {
    // A destructor, so that the flag is cleared also when the callback throws.
    ~TKeepReset() { tKeepCreatedObject = false; }
  } keepReset;
  // Evaluated before tDispatched is set, as the argument may itself be a method call that goes
  // through Dispatch.
  const TValue self = args.Count() > 0 ? args.Items(0)->Eval() : TValue();
  const TClassRef* cls = nullptr;
  bool classCall = false;
  // Restored when the call ends, for the call this one may be inside of.
  struct TDispatchedScope {
    TDispatched Saved = tDispatched;
    ~TDispatchedScope() { tDispatched = Saved; }
  } dispatchedScope;
  // A handle stands for an object or for a class, never both; objects are
  // what most calls are made on, so they are looked for first.
  if (self.Kind() == TValueKind::Integer && InHandleRange(self.AsInteger())) {
    const int32_t handle = self.AsInteger();
    if (TObject* object = LiveObject(handle, func.Engine)) {
      cls = &object->ClassInfo();
      tDispatched = {handle, func.Engine, object};
    } else if (const TClassRef* c = Handles_.RegisteredClass(handle)) {
      cls = c;
      classCall = true;
    }
  }
  if (!cls) {
    // The first argument is no usable object or class, so only a plain function of the same name
    // can still be meant. The lock covers the look at the registry and is released before
    // EvalStoodIn runs script code.
    bool wrapped;
    {
      std::lock_guard lock(Mutex_);
      TRegisteredMethod* method = FindMethodLocked(func.Name);
      wrapped = method && method->IndexOfClass(&TWrappedProcedure::ClassType()) >= 0;
    }
    if (!wrapped || !dynamic_cast<TWrapperFunctionFunc*>(&func))
      throw ERTE("La variable no hace referencia a un objeto");
    func.EvalStoodIn(pattern, args, result);
    return;
  }
  // Copied: the callback's own calls may fill func's memory anew.
  const TDispatchMemo target = DispatchTarget(func, cls, classCall);
  target.Callback(func, pattern, args, result);
  // The result is expected to be the new object's handle; an integer that names no object is
  // passed over. The lock spans the look-up and Track, since ObjectDestroyed needs it too and so
  // cannot drop the handle in between. The keep flag is read here, before keepReset clears it.
  if (target.Kind == mkConstructor && result.Kind() == TValueKind::Integer) {
    std::lock_guard lock(Mutex_);
    if (TObject* created = Handles_.Object(result.AsInteger()))
      Track(created, func.Engine, !tKeepCreatedObject);
  }
  // A destructor's object has left the tracked list as it was destroyed.
}

}  // namespace tarvel
