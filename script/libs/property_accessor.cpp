/*
 * Carries property values between scripts and host objects. PropertyAccessor finds the object and
 * its property anew on each call, then passes both to Read or Write, which choose the conversion
 * by the property's kind. Sets travel as comma-separated element names and objects as handles from
 * the bridge. The helpers let variant and cast mismatches escape, and PropertyAccessor turns them
 * into script errors.
 */
#include "script/libs/property_accessor.h"

#include "rtl/object.h"
#include "rtl/text.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/libs/method_func.h"

namespace tarvel {

namespace {

// The names of the elements in a set's bit mask, joined by commas.
std::string SetText(const TEnumType& type, int64_t mask) {
  // A set type that names no element type is taken to list the elements itself.
  const TEnumType& elements = type.ElementType ? *type.ElementType : type;
  std::string text;
  for (size_t i = 0; i < elements.Names.size(); ++i) {
    const int32_t ordinal = elements.Ordinals[i];
    // Ordinals outside 0 to 63 have no bit in the mask, and shifting by them would be undefined.
    // With A, B, C at 0, 1, 2, mask 5 gives "A,C".
    if (ordinal < 0 || ordinal > 63 || ((mask >> ordinal) & 1) == 0) continue;
    if (!text.empty()) text += ',';
    text += elements.Names[i];
  }
  return text;
}

// A set written as element names separated by commas (brackets and blanks
// allowed around them).
int64_t SetMask(const TEnumType& type, std::string_view text, const std::string& property) {
  const TEnumType& elements = type.ElementType ? *type.ElementType : type;
  std::string body(Trim(text));
  if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
  int64_t mask = 0;
  size_t start = 0;
  // The <= lets the last name through when no comma follows it. For "a,b" start goes 0, 2, 4 and
  // the loop ends; an empty body makes one pass that finds no name.
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    if (comma == std::string::npos) comma = body.size();
    const std::string name(Trim(std::string_view(body).substr(start, comma - start)));
    start = comma + 1;
    // Empty pieces are skipped, so "[]" gives mask 0, the empty set.
    if (name.empty()) continue;
    const int64_t ordinal = elements.OrdinalOf(name);
    if (ordinal < 0 || ordinal > 63)
      throw ERTE("'" + name + "' is not a value of " + elements.Name + " for property " + property);
    // OR makes a repeated name harmless.
    mask |= int64_t{1} << ordinal;
  }
  return mask;
}

// Integers are narrowed to the 32 bits a script integer has.
TValue ValueOfVariant(const TPropValue& v) {
  return std::visit(
      [](const auto& x) -> TValue {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return TValue();
        else if constexpr (std::is_same_v<X, bool>) return TValue(x);
        else if constexpr (std::is_same_v<X, int64_t>) return TValue(static_cast<int32_t>(x));
        else if constexpr (std::is_same_v<X, double>) return TValue(x);
        else if constexpr (std::is_same_v<X, std::string>) return TValue(x);
        else return TValue(int32_t{0});
      },
      v);
}

// Kinds without a case become the empty variant, which ValueOfVariant turns back into an empty
// value.
TPropValue VariantOfValue(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Boolean: return v.AsBoolean();
    case TValueKind::Integer: return static_cast<int64_t>(v.AsInteger());
    case TValueKind::Float: return v.AsFloat();
    case TValueKind::String: return ValueToText(v);
    default: return std::monostate{};
  }
}

void Read(TObjectBridge& bridge, TMethodFunc& func, const TObject& object, const TPropInfo& p, TValue& result) {
  if (!p.Get) throw ERTE("La propiedad " + p.Name + " no se puede leer");
  switch (p.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Enumeration: {
      const int64_t ordinal = std::get<int64_t>(p.Get(object));
      // Boolean types are stored as ordinals too; any ordinal but 0 reads as true.
      if (p.Kind == TTypeKind::Enumeration && IsBooleanTypeName(p.TypeName))
        result = TValue(ordinal != 0);
      else
        result = TValue(static_cast<int32_t>(ordinal));
      return;
    }
    case TTypeKind::Float: result = TValue(std::get<double>(p.Get(object))); return;
    case TTypeKind::SString:
    case TTypeKind::LString:
    case TTypeKind::WString: result = TValue(std::get<std::string>(p.Get(object))); return;
    case TTypeKind::Char:
    case TTypeKind::WChar: result = TValue(std::string()); return;
    case TTypeKind::Set: result = TValue(SetText(*p.EnumType, std::get<int64_t>(p.Get(object)))); return;
    case TTypeKind::Class:
      // The handle is issued for the calling engine; a null object reads as 0.
      result = TValue(bridge.HandOut(std::get<TObject*>(p.Get(object)), func.Engine));
      return;
    case TTypeKind::Variant: result = ValueOfVariant(p.Get(object)); return;
    default: return;
  }
}

void Write(TObjectBridge& bridge, TMethodFunc& func, TObject& object, const TPropInfo& p, const TValue& value,
           TValue& result) {
  if (!p.Set) throw ERTE("La propiedad " + p.Name + " es de solo lectura");
  // Checked before any conversion, so a protected object is refused with nothing stored.
  bridge.CheckChangeable(&object);
  switch (p.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Enumeration: {
      // The script gets its own value back unconverted: assigning True stores 1 but still yields
      // True.
      result = value;
      const int64_t stored = value.Kind() == TValueKind::Boolean ? (value.AsBoolean() ? 1 : 0) : ValueToInteger(value);
      p.Set(object, stored);
      return;
    }
    case TTypeKind::Float:
      result = TValue(ValueToFloat(value));
      p.Set(object, result.AsFloat());
      return;
    case TTypeKind::SString:
    case TTypeKind::LString:
    case TTypeKind::WString:
      result = TValue(ValueToText(value));
      p.Set(object, ValueToText(value));
      return;
    case TTypeKind::Char:
    case TTypeKind::WChar: result = TValue(ValueToText(value)); return;
    case TTypeKind::Set: {
      const std::string text = ValueToText(value);
      // SetMask throws on an unknown name before Set is called, so the old set stays. The result
      // is the text as written: "[B, A]" comes back unchanged, while a later read gives "A,B" if A
      // is declared first.
      p.Set(object, SetMask(*p.EnumType, text, p.Name));
      result = TValue(text);
      return;
    }
    case TTypeKind::Class: {
      const int32_t handle = ValueToInteger(value);
      TObject* target = nullptr;
      // Handle 0 skips the lookup and the class check and stores null.
      if (handle != 0) {
        try {
          target = bridge.ObjectArgument(TValue(handle));
        } catch (const ERTE&) {
          // Replaces the bridge's general message with one that names the property.
          throw ERTE("No se puede asignar la propiedad " + func.Name);
        }
        // Without a declared class, any object the bridge accepts may be stored.
        if (p.PropClass() && !target->InheritsFrom(*p.PropClass())) throw ERTE("No se puede asignar la propiedad " + func.Name);
      }
      p.Set(object, target);
      result = TValue(handle);
      return;
    }
    case TTypeKind::Variant:
      result = value;
      p.Set(object, VariantOfValue(value));
      return;
    default: return;
  }
}

}  // namespace

// Only the two reserved names lose their underscore: "_Begin" gives "Begin", while "_Name" is a
// name of its own and stays whole.
std::string PropertyNameOf(std::string_view functionName) {
  if (functionName.size() > 1 && functionName[0] == '_') {
    const std::string_view rest = functionName.substr(1);
    if (SameText(rest, "SCRIPT") || SameText(rest, "BEGIN")) return std::string(rest);
  }
  return std::string(functionName);
}

void PropertyAccessor(TMethodFunc& Func, int Pattern, const TArgList& Args, TValue& Result) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  TObject& object = *bridge.ObjectArgument(Args.Items(0)->Eval());
  const TPropInfo* p = object.ClassInfo().FindProperty(PropertyNameOf(Func.Name));
  // A published member of kind Method is refused just like a missing one.
  if (!p || p->Kind == TTypeKind::Method)
    throw ERTE("No existe la propiedad " + Func.Name + " para la clase " + object.ClassInfo().Name);
  // The value expression is evaluated inside the try and before Write starts, so its side effects
  // happen even if Write then refuses a read-only property.
  try {
    if (Pattern == 0)
      Read(bridge, Func, object, *p, Result);
    else
      Write(bridge, Func, object, *p, Args.Items(1)->Eval(), Result);
  } catch (const std::bad_variant_access&) {
    throw ERTE("La propiedad " + p->Name + " de la clase " + object.ClassInfo().Name + " no es del tipo declarado");
  } catch (const std::bad_cast&) {
    throw ERTE("No se puede asignar la propiedad " + Func.Name);
  }
}

}  // namespace tarvel
