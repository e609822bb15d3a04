/*
 * Supplies what the field classes add to TField: the limits of whole-number fields, file transfer
 * for blobs, the choice of class for a type code, and the class references that publish
 * properties. Each ClassType builds its reference on first use and names its parent's, so a chain
 * leads from every class back to TField. A property is therefore declared once, at the highest
 * class that has it, and descendants without additions declare only their name and parent.
 */
#include "rtl/data/field_classes.h"

#include <fstream>
#include <iterator>

#include "rtl/exception.h"

namespace tarvel {

// TField's CheckedWhole calls this before a whole number is stored. FLow and FHigh apply while
// MinValue and MaxValue are both 0; once either is set, the pair replaces them together. MinValue
// -5 with MaxValue left at 0 thus allows -5 to 0. Both outputs are filled even on refusal, because
// the error message prints them.
bool TIntegerField::InRange(int64_t Value, int64_t& Min, int64_t& Max) const {
  Min = FLow;
  Max = FHigh;
  if (MinValue != 0 || MaxValue != 0) {
    Min = MinValue;
    Max = MaxValue;
  }
  return Value >= Min && Value <= Max;
}

// Goes through SetValue, so the data set must be editing or inserting. The file is opened first,
// so a missing one raises with the old value still in place.
void TBlobField::LoadFromFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file " + FileName);
  // The whole file is read into memory. Binary mode keeps line ends and zero bytes as they are,
  // and std::string carries its own length, so a zero byte does not cut the content short.
  SetValue(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  // Set last, so a value that SetValue refuses does not mark the field as modified.
  Modified = true;
}

// An existing file is emptied as soon as it is opened. A null value reads as an empty string and
// so leaves a file of zero length.
void TBlobField::SaveToFile(const std::string& FileName) const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot create file " + FileName);
  // Held in a local because AsString returns a new string on each call; the pointer and the size
  // passed to write must come from the same one.
  const std::string content = AsString();
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Type only selects the class and is not passed on: DataType comes from that class's constructor,
// so ftWideString and ftGuid yield the same kind of field. The result belongs to no data set yet.
// The caller names it and then calls SetDataSet, in that order, since attaching checks the name
// for duplicates.
TField* NewField(TFieldType Type, TComponent* Owner) {
  switch (Type) {
    case ftString: case ftFixedChar: return Create<TStringField>(Owner);
    case ftWideString: case ftGuid: return Create<TWideStringField>(Owner);
    case ftSmallint: return Create<TSmallintField>(Owner);
    case ftInteger: return Create<TIntegerField>(Owner);
    case ftWord: return Create<TWordField>(Owner);
    case ftAutoInc: return Create<TAutoIncField>(Owner);
    case ftLargeint: return Create<TLargeintField>(Owner);
    case ftFloat: case ftBCD: return Create<TFloatField>(Owner);
    case ftCurrency: return Create<TCurrencyField>(Owner);
    case ftBoolean: return Create<TBooleanField>(Owner);
    case ftDate: return Create<TDateField>(Owner);
    case ftTime: return Create<TTimeField>(Owner);
    case ftDateTime: return Create<TDateTimeField>(Owner);
    case ftMemo: case ftFmtMemo: case ftOraClob: return Create<TMemoField>(Owner);
    case ftGraphic: return Create<TGraphicField>(Owner);
    case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftOraBlob: return Create<TBlobField>(Owner);
    // Codes without a case of their own still get a field, so the function does not fail on an
    // unlisted type.
    default: return Create<TVariantField>(Owner);
  }
}

// --- Class references ----------------------------------------------------------------

namespace {

// Starts the declaration of a class that can be created with an owner. The parent's address is
// kept, so parent must be a reference that lasts, as the static ones returned by ClassType do.
template <class T>
TClassDecl<T> Decl(const char* name, const TClassRef& parent) {
  TClassDecl<T> decl(name, &parent);
  decl.ComponentConstructor();
  return decl;
}

// DisplayFormat and EditFormat, as every numeric class publishes them.
template <class T>
TClassDecl<T>& NumericFormats(TClassDecl<T>& decl) {
  // Takes the declaration by reference to a named object, since a temporary such as Decl returns
  // cannot bind to it. TNumericField therefore builds its declaration in a local variable first.
  return decl
      .String("DisplayFormat", [](const T& f) { return f.DisplayFormat; },
              [](T& f, const std::string& v) { f.DisplayFormat = v; })
      .String("EditFormat", [](const T& f) { return f.EditFormat; },
              [](T& f, const std::string& v) { f.EditFormat = v; });
}

}  // namespace

// Size uses TField's setter, so it cannot be changed while the data set is open. The other
// properties are plain members and carry no such check.
const TClassRef& TStringField::ClassType() {
  static const TClassRef ref =
      Decl<TStringField>("TStringField", TField::ClassType())
          .String("EditMask", [](const TStringField& f) { return f.EditMask; },
                  [](TStringField& f, const std::string& v) { f.EditMask = v; })
          .Boolean("FixedChar", [](const TStringField& f) { return f.FixedChar; },
                   [](TStringField& f, bool v) { f.FixedChar = v; })
          .Integer("Size", &TField::Size, &TField::SetSize)
          .Boolean("Transliterate", [](const TStringField& f) { return f.Transliterate; },
                   [](TStringField& f, bool v) { f.Transliterate = v; });
  return ref;
}

const TClassRef& TWideStringField::ClassType() {
  static const TClassRef ref = Decl<TWideStringField>("TWideStringField", TStringField::ClassType());
  return ref;
}

const TClassRef& TNumericField::ClassType() {
  static const TClassRef ref = [] {
    TClassDecl<TNumericField> decl("TNumericField", &TField::ClassType());
    // Asking for a TNumericField produces a TFloatField without an owner, so whoever receives the
    // object has to see to its lifetime.
    decl.BaseConstructor([]() -> TObject* { return Create<TFloatField>(nullptr); });
    // The reference is made from decl and returned by value, because decl itself ends with the
    // lambda.
    return TClassRef(NumericFormats(decl));
  }();
  return ref;
}

// These are the two limits that InRange reads. The small, word and auto-increment classes name
// this one as parent and so publish them as well.
const TClassRef& TIntegerField::ClassType() {
  static const TClassRef ref =
      Decl<TIntegerField>("TIntegerField", TNumericField::ClassType())
          .Integer("MaxValue", [](const TIntegerField& f) { return f.MaxValue; },
                   [](TIntegerField& f, int32_t v) { f.MaxValue = v; })
          .Integer("MinValue", [](const TIntegerField& f) { return f.MinValue; },
                   [](TIntegerField& f, int32_t v) { f.MinValue = v; });
  return ref;
}

const TClassRef& TSmallintField::ClassType() {
  static const TClassRef ref = Decl<TSmallintField>("TSmallintField", TIntegerField::ClassType());
  return ref;
}

const TClassRef& TWordField::ClassType() {
  static const TClassRef ref = Decl<TWordField>("TWordField", TIntegerField::ClassType());
  return ref;
}

const TClassRef& TAutoIncField::ClassType() {
  static const TClassRef ref = Decl<TAutoIncField>("TAutoIncField", TIntegerField::ClassType());
  return ref;
}

const TClassRef& TLargeintField::ClassType() {
  // Its 64-bit limits are not for scripts, whose integers are narrower.
  static const TClassRef ref = Decl<TLargeintField>("TLargeintField", TNumericField::ClassType());
  return ref;
}

// MaxValue and MinValue are declared anew as floating point: the integer pair belongs to
// TIntegerField, which is a sibling and not a parent.
const TClassRef& TFloatField::ClassType() {
  static const TClassRef ref =
      Decl<TFloatField>("TFloatField", TNumericField::ClassType())
          .Boolean("Currency", [](const TFloatField& f) { return f.Currency; },
                   [](TFloatField& f, bool v) { f.Currency = v; })
          .Float("MaxValue", [](const TFloatField& f) { return f.MaxValue; },
                 [](TFloatField& f, double v) { f.MaxValue = v; })
          .Float("MinValue", [](const TFloatField& f) { return f.MinValue; },
                 [](TFloatField& f, double v) { f.MinValue = v; })
          .Integer("Precision", [](const TFloatField& f) { return f.Precision; },
                   [](TFloatField& f, int32_t v) { f.Precision = v; });
  return ref;
}

const TClassRef& TCurrencyField::ClassType() {
  static const TClassRef ref = Decl<TCurrencyField>("TCurrencyField", TFloatField::ClassType());
  return ref;
}

const TClassRef& TBooleanField::ClassType() {
  static const TClassRef ref =
      Decl<TBooleanField>("TBooleanField", TField::ClassType())
          .String("DisplayValues", [](const TBooleanField& f) { return f.DisplayValues; },
                  [](TBooleanField& f, const std::string& v) { f.DisplayValues = v; });
  return ref;
}

// Declares its own DisplayFormat because its parent is TField, not TNumericField, where the
// numeric one is published. The date and time classes inherit both properties from here.
const TClassRef& TDateTimeField::ClassType() {
  static const TClassRef ref =
      Decl<TDateTimeField>("TDateTimeField", TField::ClassType())
          .String("DisplayFormat", [](const TDateTimeField& f) { return f.DisplayFormat; },
                  [](TDateTimeField& f, const std::string& v) { f.DisplayFormat = v; })
          .String("EditMask", [](const TDateTimeField& f) { return f.EditMask; },
                  [](TDateTimeField& f, const std::string& v) { f.EditMask = v; });
  return ref;
}

const TClassRef& TDateField::ClassType() {
  static const TClassRef ref = Decl<TDateField>("TDateField", TDateTimeField::ClassType());
  return ref;
}

const TClassRef& TTimeField::ClassType() {
  static const TClassRef ref = Decl<TTimeField>("TTimeField", TDateTimeField::ClassType());
  return ref;
}

// TField does not publish Size, so the string and blob classes each do so, over the same TField
// accessors.
const TClassRef& TBlobField::ClassType() {
  static const TClassRef ref = Decl<TBlobField>("TBlobField", TField::ClassType())
                                   .Enumeration("BlobType", BlobTypeType(), &TBlobField::BlobType,
                                                &TBlobField::SetBlobType)
                                   .Integer("Size", &TField::Size, &TField::SetSize);
  return ref;
}

// Transliterate is repeated here because the parent chain runs through TBlobField and never meets
// TStringField.
const TClassRef& TMemoField::ClassType() {
  static const TClassRef ref =
      Decl<TMemoField>("TMemoField", TBlobField::ClassType())
          .Boolean("Transliterate", [](const TMemoField& f) { return f.Transliterate; },
                   [](TMemoField& f, bool v) { f.Transliterate = v; });
  return ref;
}

const TClassRef& TGraphicField::ClassType() {
  static const TClassRef ref = Decl<TGraphicField>("TGraphicField", TBlobField::ClassType());
  return ref;
}

// Hangs directly from TField and so publishes just the common properties. NewField falls back on
// this class.
const TClassRef& TVariantField::ClassType() {
  static const TClassRef ref = Decl<TVariantField>("TVariantField", TField::ClassType());
  return ref;
}

}  // namespace tarvel
