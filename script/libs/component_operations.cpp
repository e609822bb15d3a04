// The base set of the wrapper manager: what scripts can do with any
// component or persistent object.
#include "rtl/component.h"
#include "rtl/events.h"
#include "rtl/text.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"
#include "script/libs/event_bindings.h"
#include "script/libs/method_func.h"
#include "script/libs/object_bridge.h"
#include "script/libs/wrapper_args.h"
#include "script/libs/wrapper_manager.h"

namespace tarvel {

namespace {

TObjectBridge& Bridge() { return TObjectBridge::Instance(); }

TObject* ObjectArg(const TArgList& args, int i) { return Bridge().ObjectArgument(args.Items(i)->Eval()); }

// Gives nullptr for an object that is not a component, because the cast is to a pointer; callers
// must expect that.
TComponent* ComponentArg(const TArgList& args, int i) { return dynamic_cast<TComponent*>(ObjectArg(args, i)); }

// The component an owner or parent argument names, if it is one.
TComponent* OptionalComponent(const TArgList& args, int i) {
  // A missing argument and an object that is no component both give nullptr, and the new component
  // is then built without an owner.
  if (args.Count() <= i) return nullptr;
  return ComponentArg(args, i);
}

// Builds an instance of cls: a component through its own component
// constructor with the owner, anything else through the base object
// constructor. There are no controls, so no parent is ever set.
TObject* Construct(const TClassRef& cls, TComponent* owner) {
  if (cls.IsComponentClass()) return cls.CreateComponent(owner);
  // Reached only for classes that are not components. The owner is not used from here on, so such
  // an object belongs to nobody but the caller.
  if (!cls.Construct) throw ERTE("Cannot create an instance of the abstract class " + cls.Name);
  return cls.Construct();
}

// Creates an object under a name that the script host can find again. Argument 0 is the class, 1
// the name, 2 the owner; a fourth argument, the parent, is accepted but not read. The name is
// checked before construction, so a refused name leaves no object to free.
void PersistentCreation(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  const TClassRef* cls = Bridge().ClassArgument(args.Items(0)->Eval());
  const std::string id = TextArg(args, 1);
  if (!IsValidIdent(id)) throw ERTE(id + " no es un identificador válido.");
  // Without this test the SetHostVariable call below would meet a variable that already exists
  // under the same name.
  if (f.Engine->FindHostItem(id)) throw ERTE("Ya existe una variable con id " + id);
  TComponent* owner = OptionalComponent(args, 2);
  TObject* object = Construct(*cls, owner);
  if (auto* component = dynamic_cast<TComponent*>(object)) {
    // SetName can raise, and at this point no handle refers to the object yet, so it has to be
    // freed here before the error goes on.
    try {
      component->SetName(id);
    } catch (...) {
      FreeObject(object);
      throw;
    }
  }
  const int32_t handle = Bridge().HandOut(object, f.Engine);
  // The host variable and the data item get the same handle, so both names lead to one object.
  f.Engine->SetHostVariable(id, TValue(handle));
  f.Engine->SetDataItem(id, TValue(handle));
  // Set last, so that an error in an earlier step leaves the flag as it was.
  TObjectBridge::SetKeepCreatedObject(true);
  result = TValue(handle);
}

// Serves both Free and Destroy. The check must come before the freeing, since it needs the object
// and may refuse the operation.
void Destroy(TMethodFunc&, int, const TArgList& args, TValue&) {
  TObject* object = ObjectArg(args, 0);
  Bridge().CheckChangeable(object);
  FreeObject(object);
}

void AssignObject(TMethodFunc&, int, const TArgList& args, TValue&) {
  TObject* target = ObjectArg(args, 0);
  TObject* source = ObjectArg(args, 1);
  // Assign is defined on TPersistent, so both sides must be of that kind. The pointer casts give
  // nullptr otherwise, which allows an error that names both classes.
  auto* to = dynamic_cast<TPersistent*>(target);
  auto* from = dynamic_cast<TPersistent*>(source);
  if (!to || !from) throw ERTE("No se puede asingar " + source->ClassName() + " a " + target->ClassName());
  // Only the target is checked, because it is the object that Assign is called on to change.
  Bridge().CheckChangeable(target);
  to->Assign(*from);
}

void Find(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TComponent& owner = ObjectArg<TComponent>(f, args);
  result = HandleOf(f, owner.FindComponent(TextArg(args, 1)));
}

void Count(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(static_cast<int32_t>(ObjectArg<TComponent>(f, args).ComponentCount()));
}

void ComponentAt(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TComponent& owner = ObjectArg<TComponent>(f, args);
  const int32_t index = IntegerArg(args, 1);
  // Valid positions run from 0 to ComponentCount - 1: with three components 0 to 2 pass, while -1
  // and 3 raise the error before Components is called.
  if (index < 0 || index >= owner.ComponentCount())
    throw ERTE("List index out of bounds (" + std::to_string(index) + ")");
  result = HandleOf(f, owner.Components(index));
}

void Index(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TComponent& component = ObjectArg<TComponent>(f, args);
  // A second argument is an assignment. Only then must the component be changeable; reading the
  // index carries no such condition.
  if (args.Count() >= 2) {
    Bridge().CheckChangeable(&component);
    component.SetComponentIndex(IntegerArg(args, 1));
  }
  result = TValue(static_cast<int32_t>(component.ComponentIndex()));
}

}  // namespace

// Arguments are the class, the owner and, in the longer form, a parent that is not read. Unlike
// CreatePersistent it gives the component no name and enters no host variable; the script gets
// only the handle.
void ComponentCreation(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  const TClassRef* cls = Bridge().ClassArgument(args.Items(0)->Eval());
  TComponent* owner = OptionalComponent(args, 1);
  result = HandleOf(f, Construct(*cls, owner));
}

void RegisterBaseSet() {
  TObjectBridge& b = Bridge();
  b.RegisterEventType("TKeyEvent", &KeyEventHandler);
  b.RegisterEventType("TKeyPressEvent", &KeyPressEventHandler);
  b.RegisterEventType("TMouseEvent", &MouseEventHandler);
  b.RegisterEventType("TMouseMoveEvent", &MouseMoveEventHandler);
  const TClassRef& component = TComponent::ClassType();
  // Each constructor is registered twice because the parent argument is optional. Both forms share
  // one handler, which reads the owner at the same position in either.
  b.RegisterConstructor(component, "Create", &ComponentCreation, {tcClass, tcObject});
  b.RegisterConstructor(component, "Create", &ComponentCreation, {tcClass, tcObject, tcObject});
  b.RegisterConstructor(component, "CreatePersistent", &PersistentCreation, {tcClass, tcString, tcObject});
  b.RegisterConstructor(component, "CreatePersistent", &PersistentCreation, {tcClass, tcString, tcObject, tcObject});
  // Registered on TObject, the root class, and not on TComponent, since the handler works on a
  // plain TObject.
  b.RegisterDestructor(TObject::ClassType(), "Free", &Destroy);
  b.RegisterDestructor(TObject::ClassType(), "Destroy", &Destroy);
  b.RegisterProcedure(TPersistent::ClassType(), "Assign", &AssignObject, {tcObject, tcObject});
  b.RegisterFunction(component, "FindComponent", &Find, {tcObject, tcString}, tcObject);
  b.RegisterProperty(component, "ComponentCount", &Count, tcInteger, true);
  b.RegisterFunction(component, "Components", &ComponentAt, {tcObject, tcInteger}, tcObject);
  // The last argument is false, unlike for ComponentCount, because the handler accepts an assigned
  // value.
  b.RegisterProperty(component, "ComponentIndex", &Index, tcInteger, false);
  // Handles are 32-bit integers, so NIL is an integer of the same width and can be passed where an
  // object handle is expected.
  b.RegisterConstant("NIL", TValue(int32_t{0}));
  b.RegisterEventType("TNotifyEvent", &NotifyEventHandler);
  b.RegisterEnumType(MouseButtonType());
  b.RegisterEnumType(ShiftStateType());
}

}  // namespace tarvel
