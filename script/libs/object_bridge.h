// The object bridge: scripts working with host objects.
//
// Host classes, their methods, published properties and events, host
// constants and enumeration types are registered once per process in the
// registry below. Publishing the registry into an engine gives it one
// function per method name (dispatching on its first argument, the object
// or the class), a constant per class holding the class handle, and the
// registered constants and enumeration values. Objects travel through
// scripts as handles (handle_table.h); objects that scripts create through
// constructors are tracked and released when the run that made them ends.
//
// One process-wide lock guards every change to the registry, the handles,
// the tracked objects and the event bindings; callbacks run outside it.
// What a method call asks takes no lock: the handle table is read without
// one, and each method function remembers what its calls dispatched to for
// as long as the registry's version stays the same.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/class_ref.h"
#include "rtl/object.h"
#include "script/engine/expr.h"
#include "script/engine/type_codes.h"
#include "script/engine/type_of.h"
#include "script/engine/types.h"
#include "script/engine/value.h"
#include "script/libs/handle_table.h"

namespace tarvel {

class TObject;
class TComponent;
class TWebScript;
class TMethodFunc;
class TEventResponseObj;

// What a registered name does for its class.
enum TMethodKind : uint8_t {
  mkMethod = 0,
  mkConstructor = 1,
  mkDestructor = 2,
  mkProperty = 3,
  mkWrapped = 4,  // a plain function of the same name stands behind it
  mkEvent = 5,
};

// Every callback: the method function being evaluated (its upper-case name
// and its engine), the place of the matched pattern in that function's
// list, the arguments as the engine hands them over (argument 0 is the
// object or the class), and the result, empty for procedures.
using TMethodCallback = void (*)(TMethodFunc& Func, int Pattern, const TArgList& Args, TValue& Result);

// Makes the handler that is installed in a host object's event property
// for a binding: a std::function of the event's type, in a std::any.
using TEventHandler = std::any (*)(TEventResponseObj* Binding);

// A callback with its patterns, for one class under one name.
struct TEvalFuncObj {
  TMethodCallback Callback = nullptr;
  std::vector<std::string> Patterns;  // decimal codes joined by TAB, in order of first registration
  TMethodKind Kind = mkMethod;
  void AddPattern(const std::string& text);
};

struct TRegisteredMethod {
  std::vector<const TClassRef*> Classes;  // ordered by reference
  std::vector<TEvalFuncObj> Entries;      // entry i belongs to Classes[i]
  std::string Name;                       // as first registered
  TTypeCode ResultType = 0;               // the union of every registration's
  // The entry of cls or, failing that, of its nearest ancestor; null if none.
  TEvalFuncObj* EntryFor(const TClassRef* cls);
  int IndexOfClass(const TClassRef* cls) const;
};

// Where one method function's call went for one class: remembered by the
// function, valid while the bridge's registry version is Version.
struct TDispatchMemo {
  const TClassRef* Cls = nullptr;
  bool ClassCall = false;  // argument 0 was the class, not an object
  uint64_t Version = 0;    // 0: empty
  TMethodCallback Callback = nullptr;
  TMethodKind Kind = mkMethod;
};

struct TRegisteredConst {
  std::string Name;
  TValue Value;
};

struct TRegisteredType {
  std::string Name;
  std::vector<std::string> Names;
  std::vector<int32_t> Ordinals;
};

struct TAllocatedObj {
  TObject* Object;
  const TWebScript* Script;  // the engine whose run created it
  bool FreeAtEnd;
};

// The class under which wrapped plain functions are entered.
class TWrappedProcedure : public TObject {
public:
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
};

// Whether an enumeration type is one of the Boolean types, which scripts
// see as BOOLEAN.
bool IsBooleanTypeName(std::string_view name);

// A pattern's text form, and back.
std::string PatternText(const TTypes& pattern);
TTypes PatternFromText(const std::string& text);

class TObjectBridge : public TObjectDetector {
public:
  // The process's registry, created on first use; it installs itself as
  // the engine's object detector and bridge hooks.
  static TObjectBridge& Instance();

  // --- Registration (each first exposes the class) ------------------------
  void RegisterMethod(const TClassRef& cls, std::string_view name, TMethodCallback callback, const TTypes& pattern,
                      TMethodKind kind, TTypeCode resultType);
  void RegisterProcedure(const TClassRef& cls, std::string_view name, TMethodCallback callback, const TTypes& pattern);
  void RegisterFunction(const TClassRef& cls, std::string_view name, TMethodCallback callback, const TTypes& pattern,
                        TTypeCode resultType);
  void RegisterConstructor(const TClassRef& cls, std::string_view name, TMethodCallback callback,
                           const TTypes& pattern);
  void RegisterDestructor(const TClassRef& cls, std::string_view name, TMethodCallback callback);
  void RegisterProperty(const TClassRef& cls, std::string_view name, TMethodCallback accessor, TTypeCode type,
                        bool readOnly);
  void RegisterEventType(std::string_view eventType, TEventHandler handler);
  void RegisterConstant(std::string_view name, const TValue& value);
  // True for a Boolean type (nothing registered); otherwise registers the
  // type's values unless a type of that name is there, and gives false.
  bool RegisterEnumType(const TEnumType& type);
  void RegisterClasses(const std::vector<const TClassRef*>& classes);
  void ExposeClass(const TClassRef* cls, bool withAncestors, bool withProperties);

  // --- Publication and release ---------------------------------------------
  void PublishRegistry(TWebScript& script);
  // Releases the objects tracked for script's runs (every engine's when
  // script is null) that are to be freed at the end.
  void ReleaseScriptObjects(const TWebScript* script);
  // The engine is going: its bindings and objects, and its share of every
  // handle.
  void ScriptDestroyed(TWebScript* script);
  // The library that registered is unloading, in this order: methods,
  // constants, enumerations and event types go; every event binding goes;
  // the tracked objects still to be freed are released and the tracked
  // list is dropped. Later registrations start afresh.
  void Unload();

  // --- The engine's questions about integers ----------------------------------
  bool IsRegisteredClass(int32_t handle) const override;
  bool IsTrackedObject(int32_t handle) const override;
  bool IsLiveObject(int32_t handle) const override;

  // --- For callbacks ------------------------------------------------------------
  // The host object an argument value stands for, else "La variable no hace
  // referencia a un objeto".
  TObject* ObjectArgument(const TValue& value);
  // The registered class a class handle stands for, else "La variable no
  // hace referencia a un objeto".
  const TClassRef* ClassArgument(const TValue& value);
  // The handle that stands for object in engine's scripts (0 for null);
  // engine null: every engine's (a process-wide constant).
  int32_t HandOut(TObject* object, const TWebScript* engine);
  // Whether handle still stands for object, asked without touching the
  // object (which may be gone): for host structures that keep an object a
  // script gave them.
  bool StandsFor(int32_t handle, const TObject* object) const;
  // The class handle of a class (allocated on first use).
  int32_t ClassHandle(const TClassRef* cls);
  // Set by a constructor callback whose object is to outlive the run; it
  // belongs to one evaluation on one thread.
  static void SetKeepCreatedObject(bool keep);
  static bool KeepCreatedObject();
  // Tracks an object as a constructor's result would be (used to expose
  // components without releasing them).
  void Track(TObject* object, const TWebScript* script, bool freeAtEnd);

  // Objects that run scripts (the page's module, engine, libraries and the
  // page component): scripts may not free, rename, move or change them.
  void Protect(TObject* object);
  void Unprotect(TObject* object);
  bool IsProtected(const TObject* object) const;
  // Raises a clear error when object is protected.
  void CheckChangeable(const TObject* object) const;

  // The dispatch of a method function (TMethodFunc's evaluate).
  void Dispatch(TMethodFunc& func, int pattern, const TArgList& args, TValue& result);
  // Moves on with every change that can alter where a call dispatches to.
  uint64_t RegistryVersion() const { return RegistryVersion_.load(std::memory_order_acquire); }

  // The lock of everything above, for the event bindings too.
  std::recursive_mutex& Mutex() const { return Mutex_; }

  // --- Read access for tests and the wrapper manager ----------------------------
  const TRegisteredMethod* FindMethod(std::string_view name) const;
  bool IsRegistered(const TClassRef* cls) const;
  bool IsExcluded(const TClassRef* cls) const;
  const std::vector<TRegisteredType>& EnumTypes() const { return Types_; }
  std::vector<TEventHandler> EventHandlers(std::string_view eventType) const;
  TEventHandler EventHandler(std::string_view eventType) const;
  size_t TrackedCount() const;

private:
  TObjectBridge();
  ~TObjectBridge() override;

  TRegisteredMethod* FindMethodLocked(std::string_view name) const;
  void AddMethodPattern(TEvalFuncObj& entry, const TTypes& pattern);
  void ExposeProperties(const TClassRef* cls);
  void ExposeCollectionItems(const TClassRef* cls, const TPropInfo& prop);
  void WrapPlainFunction(TWebScript& script, const TRegisteredMethod& method);
  TObject* LiveObject(int32_t handle, const void* engine) const;
  // The callback and kind of func's entry for cls, remembered in func.
  const TDispatchMemo& DispatchTarget(TMethodFunc& func, const TClassRef* cls, bool classCall);
  void RegistryChanged() { RegistryVersion_.fetch_add(1, std::memory_order_release); }
  int32_t EnsureHandle(TObject* object);
  static void ObjectDestroyed(TObject* object, int32_t handle);

  mutable std::recursive_mutex Mutex_;
  std::vector<std::unique_ptr<TRegisteredMethod>> Methods_;  // by name
  std::vector<const TClassRef*> Registered_;                 // by reference
  std::vector<TRegisteredConst> Consts_;                     // by name
  std::vector<TRegisteredType> Types_;                       // registration order
  std::vector<std::pair<std::string, TEventHandler>> Events_; // registration order
  std::vector<TAllocatedObj> Tracked_;                       // by object reference; their handles are marked tracked
  // How many tracked records are to be freed at the end of their run;
  // changed under the lock, read without it.
  std::atomic<size_t> ToFreeAtEnd_{0};
  std::vector<std::string> Excluded_;                        // class names never exposed
  std::vector<std::string> Reserved_;                        // names that get "_" in front
  std::atomic<uint64_t> RegistryVersion_{1};                 // changed under the lock
  std::map<const TClassRef*, int32_t> ClassHandles_;         // marked registered while in Registered_
  THandleTable Handles_;
  std::set<const TObject*> Protected_;
};

}  // namespace tarvel
