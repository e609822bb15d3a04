/*
 * Gives scripts access to collections and their items through handler functions that
 * RegisterClasses enters in the object bridge. A handler finds its object, or for the constructor
 * its class, in argument 0 and the script's own arguments from 1 on. It converts these, calls the
 * native object and puts a value or an object handle in result. Properties use one handler for
 * both directions: a second argument means an assignment.
 */
#include "script/libs/collection_lib.h"

#include <memory>

#include "rtl/collections.h"
#include "script/engine/type_of.h"
#include "script/libs/wrapper_args.h"

namespace tarvel {

namespace {

TCollection& Collection(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TCollection>(f, args); }
TCollectionItem& Item(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TCollectionItem>(f, args); }

// The class of the items, argument 1: without it a collection cannot be
// made (TStringList.Create shares the name with one argument).
const TClassRef& ItemClassArg(const TArgList& args, const TClassRef& collection) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  const TValue v = args.Count() > 1 ? args.Items(1)->Eval() : TValue();
  // A missing argument leaves v a default TValue, which ends here like a wrong one. The kind is
  // tested first, so IsRegisteredClass only gets an integer.
  if (v.Kind() != TValueKind::Integer || !bridge.IsRegisteredClass(v.AsInteger()))
    throw ERTE(collection.Name + ".Create needs the class of its items, as in " + collection.Name +
               ".Create(TCollectionItem)");
  return *bridge.ClassArgument(v);
}

// For TCollection.Create(TNamedItem) argument 0 is TCollection and argument 1 is TNamedItem. Both
// classes are settled before anything is built, so a bad item class costs no object.
void Create(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  const TClassRef& cls = *TObjectBridge::Instance().ClassArgument(args.Items(0)->Eval());
  const TClassRef& itemClass = ItemClassArg(args, cls);
  if (!cls.Construct) throw ERTE("Cannot create an instance of the abstract class " + cls.Name);
  // The unique_ptr frees the object if it turns out not to be a collection or if SetItemClass
  // raises. Ownership is given up only at release, when the handle is made.
  std::unique_ptr<TObject> built(cls.Construct());
  auto* collection = dynamic_cast<TCollection*>(built.get());
  if (!collection) throw ERTE(cls.Name + " is not a collection class");
  // Set before the script gets the handle, so that it cannot use the collection without its item
  // class.
  collection->SetItemClass(itemClass);
  result = HandleOf(f, built.release());
}

// Returns the new item's handle, which lets a script continue on it directly, as in C.Add.Name :=
// 'first'.
void Add(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = HandleOf(f, Collection(f, args).Add()); }
void BeginUpdate(TMethodFunc& f, int, const TArgList& args, TValue&) { Collection(f, args).BeginUpdate(); }
void Clear(TMethodFunc& f, int, const TArgList& args, TValue&) { Collection(f, args).Clear(); }
void Delete(TMethodFunc& f, int, const TArgList& args, TValue&) { Collection(f, args).Delete(IntegerArg(args, 1)); }
void EndUpdate(TMethodFunc& f, int, const TArgList& args, TValue&) { Collection(f, args).EndUpdate(); }

void Insert(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollection& collection = Collection(f, args);
  result = HandleOf(f, collection.Insert(IntegerArg(args, 1)));
}

// The position of a named item; only collections of named items have names.
int PositionOfName(const TCollection& collection, const std::string& name) {
  // Tested before the lookup, so that an unsuitable collection raises an error and is not mistaken
  // for a name that was not found, which gives -1.
  if (!collection.HasNamedItems()) throw ERTE("Esta función solo puede usarse con colecciones de TNamedItems.");
  return collection.IndexOfName(name);
}

void IndexOf(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollection& collection = Collection(f, args);
  result = TValue(PositionOfName(collection, TextArg(args, 1)));
}

void ItemClass(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollection& collection = Collection(f, args);
  // A second argument is an assigned value, which this property does not take; Count treats it the
  // same way.
  if (args.Count() > 1) ReadOnlyProperty(f);
  result = TValue(TObjectBridge::Instance().ClassHandle(&collection.ItemClass()));
}

void Count(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollection& collection = Collection(f, args);
  if (args.Count() > 1) ReadOnlyProperty(f);
  result = TValue(static_cast<int32_t>(collection.Count()));
}

// A text is a name to look up (not found: -1, the collection's position
// error); anything else is the position.
void Items(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollection& collection = Collection(f, args);
  // Evaluated once and kept, because both the choice of lookup and the conversion need the value
  // and evaluating a script expression again could repeat its side effects.
  const TValue key = args.Items(1)->Eval();
  // The kind of the value decides, not its content: Items('2') looks for an item named 2, while
  // Items(2) takes the third item.
  const int index = key.Kind() == TValueKind::String ? PositionOfName(collection, ValueToText(key)) : ValueToInteger(key);
  result = HandleOf(f, collection.Items(index));
}

void Index(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollectionItem& item = Item(f, args);
  // The move comes before the read below, so an assignment returns the position the item has
  // afterwards.
  if (args.Count() > 1) item.SetIndex(IntegerArg(args, 1));
  result = TValue(static_cast<int32_t>(item.Index()));
}

void DisplayName(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TCollectionItem& item = Item(f, args);
  // As with Index, the result is read back from the item after the change and is not just the text
  // passed in.
  if (args.Count() > 1) item.SetDisplayName(TextArg(args, 1));
  result = TValue(item.DisplayName());
}

}  // namespace

void TwsCollectionLib::RegisterClasses() {
  TClassWrapper::RegisterClasses();
  TObjectBridge& b = TObjectBridge::Instance();
  const TClassRef& collection = TCollection::ClassType();
  const TClassRef& item = TCollectionItem::ClassType();
  // The first tcClass is the class Create is called on, the second the class of the items. The
  // parameter lists of the methods below likewise start with the object itself.
  b.RegisterConstructor(collection, "Create", &Create, {tcClass, tcClass});
  b.RegisterFunction(collection, "Add", &Add, {tcObject}, tcObject);
  b.RegisterProcedure(collection, "BeginUpdate", &BeginUpdate, {tcObject});
  b.RegisterProcedure(collection, "Clear", &Clear, {tcObject});
  b.RegisterProcedure(collection, "Delete", &Delete, {tcObject, tcInteger});
  b.RegisterProcedure(collection, "EndUpdate", &EndUpdate, {tcObject});
  b.RegisterFunction(collection, "Insert", &Insert, {tcObject, tcInteger}, tcObject);
  b.RegisterFunction(collection, "IndexOf", &IndexOf, {tcObject, tcString}, tcInteger);
  b.RegisterProperty(collection, "ItemClass", &ItemClass, tcClass, true);
  b.RegisterProperty(collection, "Count", &Count, tcInteger, true);
  // Both key types must be allowed here, since the handler chooses between position and name by
  // the kind it receives. It is registered as a function because it needs that key besides the
  // object.
  b.RegisterFunction(collection, "Items", &Items, {tcObject, tcInteger | tcString}, tcObject);
  b.RegisterProperty(item, "Index", &Index, tcInteger, false);
  b.RegisterProperty(item, "DisplayName", &DisplayName, tcString, false);
  // No handlers are registered for TNamedItem in this library; the class itself is exposed so that
  // scripts can name it as an item class.
  b.ExposeClass(&TNamedItem::ClassType(), true, true);
}

}  // namespace tarvel
