/*
 * Keeps an item's type code and its value in step, with the VOID bit marking a variable that has
 * no value yet.
 */
#include "script/engine/data_item.h"

#include "rtl/text.h"
#include "script/engine/type_of.h"

namespace tarvel {

TDataItem::TDataItem(std::string_view name) : Name(UpperCase(name)) {}

TDataItem::~TDataItem() = default;

TConstant::TConstant(std::string_view name, TValue v) : TDataItem(name) { TConstant::SetValue(std::move(v)); }

void TConstant::SetValue(TValue v) {
  // Typed before the move, which may leave v without its old content.
  Type = TypeOf(v, false);
  Value = std::move(v);
}

TVariable::TVariable(std::string_view name) : TDataItem(name) { Type = tcVar | tcVoid; }

void TVariable::Clear() {
  Value.Clear();
  Type = tcVar | tcVoid;
}

void TVariable::SetValue(TValue v) {
  Type = TypeOf(v, true) | tcVar;
  Value = std::move(v);
}

}  // namespace tarvel
