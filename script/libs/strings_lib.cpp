/*
 * Makes string lists usable from scripts: each handler takes the list from argument 0 and its own
 * arguments from 1 on, calls the list and puts any answer in result. RegisterClasses ties the
 * handlers to script names and argument types. Objects that scripts store in lists pass through a
 * process-wide record, which the Objects handler consults before it hands a stored pointer back.
 */
#include "script/libs/strings_lib.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "rtl/strings.h"
#include "script/libs/wrapper_args.h"

namespace tarvel {

namespace {

// A list keeps the bare objects of its lines, and a script may free an
// object while a list still holds it. The objects that scripts put in
// lists are remembered with their handles, so that a line whose object
// has gone fails instead of handing out freed memory. Objects that the
// host put in a list are the host's to keep alive.
class TScriptObjects {
public:
  // Call this while the object is certainly alive, since it asks the object for its handle.
  // Assigning through the index operator replaces an older entry, which matters when a new object
  // gets the address of one that was freed: the address then goes with the new handle.
  void Remember(const TObject* object) {
    std::lock_guard lock(Mutex_);
    Handles_[object] = object->ObjectHandle();
  }
  // Works from the address alone and does not dereference the object, which may no longer exist.
  // An address that was never remembered counts as not gone, which is how objects from the host
  // pass.
  bool Gone(const TObject* object) const {
    int32_t handle;
    {
      // The handle is copied out under the lock, and the lock is released before the bridge is
      // asked, so Mutex_ is not held during StandsFor.
      std::lock_guard lock(Mutex_);
      auto it = Handles_.find(object);
      if (it == Handles_.end()) return false;
      handle = it->second;
    }
    return !TObjectBridge::Instance().StandsFor(handle, object);
  }

private:
  mutable std::mutex Mutex_;
  std::unordered_map<const TObject*, int32_t> Handles_;  // guarded by Mutex_; never dereferenced
};

// One record serves all lists. The first call creates it, and the language makes that
// initialisation safe when several threads arrive together.
TScriptObjects& ScriptObjects() {
  static TScriptObjects* objects = new TScriptObjects();  // lists may outlive static destruction
  return *objects;
}

TStrings& List(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TStrings>(f, args); }
// For the members that only TStringList has: Find, Sorted and Duplicates.
TStringList& SortedList(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TStringList>(f, args); }
// Evaluates the argument's expression on each call, so a handler should fetch an argument once and
// keep the result.
TObject* ObjectAt(const TArgList& args, int i) { return TObjectBridge::Instance().ObjectArgument(args.Items(i)->Eval()); }

// An object argument that a list is to keep.
TObject* KeptObjectAt(const TArgList& args, int i) {
  // Remembered before the caller stores it, so no line holds a script's object that the record
  // does not know.
  TObject* object = ObjectAt(args, i);
  ScriptObjects().Remember(object);
  return object;
}

void Add(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(List(f, args).Add(TextArg(args, 1)));
}

void AddObject(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  // The list is fetched in a statement of its own, so a bad list argument fails before the object
  // is evaluated or remembered.
  TStrings& list = List(f, args);
  result = TValue(list.AddObject(TextArg(args, 1), KeptObjectAt(args, 2)));
}

void Append(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).Add(TextArg(args, 1)); }
void BeginUpdate(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).BeginUpdate(); }
void Clear(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).Clear(); }
void Delete(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).Delete(IntegerArg(args, 1)); }
void EndUpdate(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).EndUpdate(); }

void Equals(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // The cast gives null for an object of another class, and the handler then raises ERTE instead
  // of comparing.
  auto* other = dynamic_cast<TStrings*>(ObjectAt(args, 1));
  if (!other) throw ERTE("La variable no pertence a la clase TStrings");
  result = TValue(list.Equals(*other));
}

void Exchange(TMethodFunc& f, int, const TArgList& args, TValue&) {
  List(f, args).Exchange(IntegerArg(args, 1), IntegerArg(args, 2));
}

void IndexOf(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(List(f, args).IndexOf(TextArg(args, 1)));
}

void IndexOfName(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(List(f, args).IndexOfName(TextArg(args, 1)));
}

void IndexOfObject(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // The object is only compared with those in the list and not stored, so ObjectAt is enough and
  // nothing is remembered.
  result = TValue(list.IndexOfObject(ObjectAt(args, 1)));
}

void Insert(TMethodFunc& f, int, const TArgList& args, TValue&) {
  List(f, args).Insert(IntegerArg(args, 1), TextArg(args, 2));
}

void InsertObject(TMethodFunc& f, int, const TArgList& args, TValue&) {
  TStrings& list = List(f, args);
  // The object is stored, so it goes through KeptObjectAt as in AddObject; with ObjectAt a later
  // read could not tell that it had been freed.
  list.InsertObject(IntegerArg(args, 1), TextArg(args, 2), KeptObjectAt(args, 3));
}

void LoadFromFile(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).LoadFromFile(TextArg(args, 1)); }
void SaveToFile(TMethodFunc& f, int, const TArgList& args, TValue&) { List(f, args).SaveToFile(TextArg(args, 1)); }

void Move(TMethodFunc& f, int, const TArgList& args, TValue&) {
  List(f, args).Move(IntegerArg(args, 1), IntegerArg(args, 2));
}

void Find(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  int index = 0;
  const bool found = SortedList(f, args).Find(TextArg(args, 1), index);
  // The third argument is a variable of the script and is assigned whether or not the text was
  // found. It starts from 0, so it has a defined value even if Find leaves it alone.
  args.Items(2)->Assign(TValue(static_cast<int32_t>(index)));
  result = TValue(found);
}

// Properties: with a value, written first; the result is what reads back.
void Capacity(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // Argument 0 is the list, so a count above 1 means that a value was given. The other property
  // handlers tell writing from reading in the same way.
  if (args.Count() > 1) list.SetCapacity(IntegerArg(args, 1));
  result = TValue(static_cast<int32_t>(list.Capacity()));
}

void CommaText(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  if (args.Count() > 1) list.SetCommaText(TextArg(args, 1));
  result = TValue(list.CommaText());
}

void Text(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  if (args.Count() > 1) list.SetText(TextArg(args, 1));
  result = TValue(list.Text());
}

void Count(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // An assignment goes to ReadOnlyProperty, as there is no setter for the number of lines.
  if (args.Count() > 1) ReadOnlyProperty(f);
  result = TValue(static_cast<int32_t>(list.Count()));
}

void Names(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(List(f, args).Names(IntegerArg(args, 1)));
}

void Objects(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  const int32_t index = IntegerArg(args, 1);
  if (args.Count() > 2) list.PutObject(index, KeptObjectAt(args, 2));
  // Read back from the list even after a write, so both forms pass the same check. A line without
  // an object gives null, which skips the check and goes to HandleOf as it is.
  TObject* object = list.GetObject(index);
  if (object && ScriptObjects().Gone(object))
    throw ERTE("The object of line " + std::to_string(index) + " has been freed");
  result = HandleOf(f, object);
}

void Strings(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // Kept in a variable so that the write and the read back use the same line.
  const int32_t index = IntegerArg(args, 1);
  if (args.Count() > 2) list.Put(index, TextArg(args, 2));
  result = TValue(list.Get(index));
}

void Values(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStrings& list = List(f, args);
  // A copy of the name serves both the write and the read back, so the argument is fetched once.
  const std::string name = TextArg(args, 1);
  if (args.Count() > 2) list.SetValue(name, TextArg(args, 2));
  result = TValue(list.Values(name));
}

void Sorted(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStringList& list = SortedList(f, args);
  if (args.Count() > 1) list.SetSorted(BooleanArg(args, 1));
  result = TValue(list.Sorted());
}

// The low 8 bits become the mode, unchecked, as the mode is a byte.
void Duplicates(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TStringList& list = SortedList(f, args);
  // For example 257 is stored as 1 and -1 as 255, and the script reads those numbers back.
  if (args.Count() > 1) list.Duplicates = static_cast<TDuplicates>(IntegerArg(args, 1) & 0xFF);
  result = TValue(static_cast<int32_t>(list.Duplicates));
}

}  // namespace

// Each type list starts with the object the method is called on, and its order must match the
// argument numbers in the handler; change both together.
void TwsTStringsLib::RegisterClasses() {
  // The base class registers its own members first.
  TClassWrapper::RegisterClasses();
  TObjectBridge& b = TObjectBridge::Instance();
  const TClassRef& strings = TStrings::ClassType();
  const TClassRef& list = TStringList::ClassType();
  b.RegisterConstructor(strings, "Create", &ComponentCreation, {tcClass});
  b.RegisterFunction(strings, "Add", &Add, {tcObject, tcString}, tcInteger);
  b.RegisterFunction(strings, "AddObject", &AddObject, {tcObject, tcString, tcObject}, tcInteger);
  b.RegisterProcedure(strings, "Append", &Append, {tcObject, tcString});
  b.RegisterProcedure(strings, "BeginUpdate", &BeginUpdate, {tcObject});
  b.RegisterProcedure(strings, "Clear", &Clear, {tcObject});
  b.RegisterProcedure(strings, "Delete", &Delete, {tcObject, tcInteger});
  b.RegisterProcedure(strings, "EndUpdate", &EndUpdate, {tcObject});
  b.RegisterFunction(strings, "Equals", &Equals, {tcObject, tcObject}, tcBoolean);
  b.RegisterProcedure(strings, "Exchange", &Exchange, {tcObject, tcInteger, tcInteger});
  b.RegisterFunction(strings, "IndexOf", &IndexOf, {tcObject, tcString}, tcInteger);
  b.RegisterFunction(strings, "IndexOfName", &IndexOfName, {tcObject, tcString}, tcInteger);
  b.RegisterFunction(strings, "IndexOfObject", &IndexOfObject, {tcObject, tcObject}, tcInteger);
  b.RegisterProcedure(strings, "Insert", &Insert, {tcObject, tcInteger, tcString});
  b.RegisterProcedure(strings, "InsertObject", &InsertObject, {tcObject, tcInteger, tcString, tcObject});
  b.RegisterProcedure(strings, "LoadFromFile", &LoadFromFile, {tcObject, tcString});
  b.RegisterProcedure(strings, "Move", &Move, {tcObject, tcInteger, tcInteger});
  b.RegisterProcedure(strings, "SaveToFile", &SaveToFile, {tcObject, tcString});
  // tcVar marks the argument that Find assigns to. The member is registered for TStringList, the
  // class its handler asks for.
  b.RegisterFunction(list, "Find", &Find, {tcObject, tcString, tcVar | tcInteger}, tcBoolean);
  b.RegisterProperty(strings, "Capacity", &Capacity, tcInteger, false);
  b.RegisterProperty(strings, "CommaText", &CommaText, tcString, false);
  b.RegisterProperty(strings, "Text", &Text, tcString, false);
  b.RegisterProperty(strings, "Count", &Count, tcInteger, false);
  b.RegisterFunction(strings, "Names", &Names, {tcObject, tcInteger}, tcString);
  // Objects, Strings and Values are registered twice with one handler: the shorter form reads, and
  // the longer one takes a value and returns nothing to the script. The handler tells them apart
  // by the argument count.
  b.RegisterFunction(strings, "Objects", &Objects, {tcObject, tcInteger}, tcObject);
  b.RegisterFunction(strings, "Objects", &Objects, {tcObject, tcInteger, tcObject}, tcVoid);
  b.RegisterFunction(strings, "Strings", &Strings, {tcObject, tcInteger}, tcString);
  b.RegisterFunction(strings, "Strings", &Strings, {tcObject, tcInteger, tcString}, tcVoid);
  b.RegisterFunction(strings, "Values", &Values, {tcObject, tcString}, tcString);
  b.RegisterFunction(strings, "Values", &Values, {tcObject, tcString, tcString}, tcVoid);
  b.RegisterProperty(list, "Sorted", &Sorted, tcBoolean, false);
  b.RegisterProperty(list, "Duplicates", &Duplicates, tcInteger, false);
  b.RegisterEnumType(DuplicatesType());
}

}  // namespace tarvel
