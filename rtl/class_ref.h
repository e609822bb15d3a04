// Class references: what a program can learn about a class at run time.
//
// C++ keeps no record of a class's published properties, so each class that
// scripts may see declares its reference in one block beside the class:
//
//   const TClassRef& TComponent::ClassType() {
//     static const TClassRef ref = TClassDecl<TComponent>("TComponent", &TPersistent::ClassType())
//         .ComponentConstructor()
//         .String("Name", &TComponent::Name, &TComponent::SetName)
//         .Integer("Tag", &TComponent::Tag, &TComponent::SetTag);
//     return ref;
//   }
//
// plus `const TClassRef& ClassInfo() const override { return ClassType(); }`
// in the class. A reference names the class and its parent, says how to
// build an instance without owner, and lists the published properties with
// their kind, type name and accessors; enumeration and set properties carry
// their type's value names and ordinals, event properties their event type.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tarvel {

class TObject;
class TComponent;

// The kinds of published property.
enum class TTypeKind : uint8_t {
  Integer,
  Enumeration,
  Float,
  Char,
  WChar,
  SString,
  LString,
  WString,
  Set,
  Variant,
  Class,
  Method,
  Int64,
  Array,
  Record,
  Interface,
  DynArray,
};

// An enumeration type (or, for a set, its element type): the value names
// from the lowest ordinal to the highest.
struct TEnumType {
  std::string Name;
  std::vector<std::string> Names;
  std::vector<int32_t> Ordinals;
  // The type a set property holds elements of; null for an enumeration.
  const TEnumType* ElementType = nullptr;

  // The name of an ordinal, or empty text.
  std::string NameOf(int64_t ordinal) const;
  // The ordinal of a name (without regard to case), or -1.
  int64_t OrdinalOf(std::string_view name) const;
};

// What a property getter returns and a setter takes. Ordinal kinds
// (integer, enumeration, character) travel as int64_t; a set as the bit mask
// of its elements' ordinals; texts as strings; a class property as the
// object; a variant as any of these or nothing.
using TPropValue = std::variant<std::monostate, bool, int64_t, double, std::string, TObject*>;

struct TClassRef;

struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::Integer;
  std::string TypeName;
  const TEnumType* EnumType = nullptr;   // enumeration and set properties
  // Class properties: the property's class, asked for when needed (a class
  // may have a property of its own class).
  const TClassRef& (*PropClassType)() = nullptr;
  const TClassRef* PropClass() const { return PropClassType ? &PropClassType() : nullptr; }
  std::function<TPropValue(const TObject&)> Get;
  std::function<void(TObject&, const TPropValue&)> Set;  // empty: read-only
  // Event properties: installs a handler, a std::function of the event
  // type held in the std::any; an empty std::any resets the event.
  std::function<void(TObject&, const std::any&)> SetHandler;

  bool Writable() const { return static_cast<bool>(Set) || static_cast<bool>(SetHandler); }
};

struct TClassRef {
  std::string Name;
  const TClassRef* Parent = nullptr;  // null for the root class
  // Builds an instance without owner through the class's constructor (the
  // base object constructor for classes that are not components).
  std::function<TObject*()> Construct;
  // For component classes: the overridable component constructor, with an
  // owner (which may be null).
  std::function<TComponent*(TComponent* owner)> CreateComponent;
  std::vector<TPropInfo> OwnProperties;  // declared by this class, in order
  // Collection classes: the class of a collection's items.
  std::function<const TClassRef*(const TObject& collection)> ItemClassOf;

  const std::string& ClassName() const { return Name; }
  const TClassRef* ClassParent() const { return Parent; }
  bool InheritsFrom(const TClassRef* ancestor) const;
  bool IsComponentClass() const { return static_cast<bool>(CreateComponent); }
  // Inherited properties first, each class's in declaration order; a
  // property redeclared by a descendant replaces the ancestor's in place.
  std::vector<const TPropInfo*> PublishedProperties() const;
  // The published property of that name (without regard to case), or null.
  const TPropInfo* FindProperty(std::string_view name) const;
};

// The block in which a class declares its reference. T is the class.
template <class T>
class TClassDecl {
public:
  TClassDecl(std::string name, const TClassRef* parent) {
    Ref_.Name = std::move(name);
    Ref_.Parent = parent;
    if constexpr (std::is_default_constructible_v<T>) Ref_.Construct = [] { return static_cast<TObject*>(new T()); };
  }

  // Component classes: built through the component constructor and
  // completed (AfterConstruction), owner or not.
  TClassDecl& ComponentConstructor();

  // A class that cannot be built as it is (an abstract one) says what its
  // base object constructor builds instead.
  TClassDecl& BaseConstructor(std::function<TObject*()> construct) {
    Ref_.Construct = std::move(construct);
    return *this;
  }

  template <class G, class S = std::nullptr_t>
  TClassDecl& Integer(std::string name, G get, S set = nullptr) {
    return Ordinal(TTypeKind::Integer, std::move(name), "Integer", nullptr, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassDecl& Enumeration(std::string name, const TEnumType& type, G get, S set = nullptr) {
    return Ordinal(TTypeKind::Enumeration, std::move(name), type.Name, &type, get, set);
  }
  // A Boolean property: an enumeration whose type is named "Boolean".
  template <class G, class S = std::nullptr_t>
  TClassDecl& Boolean(std::string name, G get, S set = nullptr) {
    return Ordinal(TTypeKind::Enumeration, std::move(name), "Boolean", &BooleanType(), get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassDecl& Char(std::string name, G get, S set = nullptr) {
    return Ordinal(TTypeKind::Char, std::move(name), "Char", nullptr, get, set);
  }
  // A set property; the accessors take and give the bit mask of the
  // elements' ordinals.
  template <class G, class S = std::nullptr_t>
  TClassDecl& Set(std::string name, const TEnumType& setType, G get, S set = nullptr) {
    return Ordinal(TTypeKind::Set, std::move(name), setType.Name, &setType, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassDecl& Float(std::string name, G get, S set = nullptr) {
    return Typed<double>(TTypeKind::Float, std::move(name), "Double", get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassDecl& String(std::string name, G get, S set = nullptr) {
    return Typed<std::string>(TTypeKind::LString, std::move(name), "String", get, set);
  }
  // A variant property: the accessors take and give a TPropValue.
  template <class G, class S = std::nullptr_t>
  TClassDecl& Variant(std::string name, G get, S set = nullptr) {
    return Typed<TPropValue>(TTypeKind::Variant, std::move(name), "Variant", get, set);
  }
  // A property holding an object (or null) of the class whose ClassType
  // function is given.
  template <class G, class S = std::nullptr_t>
  TClassDecl& Object(std::string name, std::string typeName, const TClassRef& (*classType)(), G get,
                     S set = nullptr) {
    TPropInfo p = Info(TTypeKind::Class, std::move(name), std::move(typeName), get, set);
    p.PropClassType = classType;
    if constexpr (!std::is_null_pointer_v<G>)
      p.Get = [get](const TObject& o) -> TPropValue {
        return static_cast<TObject*>(std::invoke(get, static_cast<const T&>(o)));
      };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const TPropValue& v) {
        using Arg = std::remove_pointer_t<std::decay_t<decltype(PointerArg(set))>>;
        TObject* obj = std::get<TObject*>(v);
        auto* typed = dynamic_cast<Arg*>(obj);
        if (obj && !typed) throw std::bad_cast();
        std::invoke(set, static_cast<T&>(o), typed);
      };
    Ref_.OwnProperties.push_back(std::move(p));
    return *this;
  }
  // An event property: field is the std::function member that the class
  // raises; typeName names its event type ("TNotifyEvent", ...).
  template <class F>
  TClassDecl& Event(std::string name, std::string typeName, F T::*field) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::Method;
    p.TypeName = std::move(typeName);
    p.SetHandler = [field](TObject& o, const std::any& handler) {
      static_cast<T&>(o).*field = handler.has_value() ? std::any_cast<F>(handler) : F();
    };
    Ref_.OwnProperties.push_back(std::move(p));
    return *this;
  }
  // A collection class: how to learn the class of an instance's items.
  TClassDecl& Items(std::function<const TClassRef*(const T&)> itemClassOf) {
    Ref_.ItemClassOf = [itemClassOf](const TObject& o) { return itemClassOf(static_cast<const T&>(o)); };
    return *this;
  }
  // A property of a kind the object layer does not expose (64-bit integer,
  // record, array, ...), declared for completeness.
  TClassDecl& Unexposed(std::string name, TTypeKind kind, std::string typeName) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.TypeName = std::move(typeName);
    Ref_.OwnProperties.push_back(std::move(p));
    return *this;
  }

  operator TClassRef() { return std::move(Ref_); }

private:
  static const TEnumType& BooleanType();

  template <class C, class A>
  static A* PointerArg(void (C::*)(A*));

  template <class G, class S>
  TPropInfo Info(TTypeKind kind, std::string name, std::string typeName, G, S) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.TypeName = std::move(typeName);
    return p;
  }

  template <class G, class S>
  TClassDecl& Ordinal(TTypeKind kind, std::string name, std::string typeName, const TEnumType* type, G get, S set) {
    TPropInfo p = Info(kind, std::move(name), std::move(typeName), get, set);
    p.EnumType = type;
    if constexpr (!std::is_null_pointer_v<G>)
      p.Get = [get](const TObject& o) -> TPropValue {
        return static_cast<int64_t>(std::invoke(get, static_cast<const T&>(o)));
      };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const TPropValue& v) { InvokeSetter(set, static_cast<T&>(o), std::get<int64_t>(v)); };
    Ref_.OwnProperties.push_back(std::move(p));
    return *this;
  }

  template <class V, class G, class S>
  TClassDecl& Typed(TTypeKind kind, std::string name, std::string typeName, G get, S set) {
    TPropInfo p = Info(kind, std::move(name), std::move(typeName), get, set);
    if constexpr (!std::is_null_pointer_v<G>)
      p.Get = [get](const TObject& o) -> TPropValue { return V(std::invoke(get, static_cast<const T&>(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.Set = [set](TObject& o, const TPropValue& v) {
        if constexpr (std::is_same_v<V, TPropValue>)
          std::invoke(set, static_cast<T&>(o), v);
        else
          std::invoke(set, static_cast<T&>(o), std::get<V>(v));
      };
    Ref_.OwnProperties.push_back(std::move(p));
    return *this;
  }

  // An ordinal setter may take any integral or enumeration type.
  template <class S>
  static void InvokeSetter(S set, T& obj, int64_t v) {
    using Arg = typename SetterArg<S>::type;
    std::invoke(set, obj, static_cast<Arg>(v));
  }
  // The value parameter of a setter: a member function or a lambda taking
  // the object and the value.
  template <class S>
  struct SetterArg : SetterArg<decltype(&S::operator())> {};
  template <class C, class A>
  struct SetterArg<void (C::*)(A)> {
    using type = std::decay_t<A>;
  };
  template <class L, class O, class A>
  struct SetterArg<void (L::*)(O, A) const> {
    using type = std::decay_t<A>;
  };

  TClassRef Ref_;
};

// The type of Boolean properties, shared by every class.
const TEnumType& BooleanEnumType();

template <class T>
const TEnumType& TClassDecl<T>::BooleanType() {
  return BooleanEnumType();
}

}  // namespace tarvel
