/*
 * Reads, types and stores values through the tree's nodes, and keeps a call node's arguments. A
 * variable node works on its data item directly, while an array node first turns its indexes into
 * one flat place and then goes to the item's array. A failed read becomes a run-time message at
 * the node's own position; a failed store is raised as ERTE. What a call node has built from its
 * arguments is dropped whenever they change.
 */
#include "script/engine/expr.h"

#include <array>
#include <typeinfo>

#include "rtl/text.h"
#include "script/engine/builtins.h"
#include "script/engine/call_frame.h"
#include "script/engine/control_flow.h"
#include "script/engine/data_item.h"
#include "script/engine/evaluate.h"
#include "script/engine/fast_code.h"
#include "script/engine/function.h"
#include "script/engine/quick_type.h"
#include "script/engine/script_errors.h"
#include "script/engine/type_of.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

[[noreturn]] void ExpectsType(const TDataItem& item, TTypeCode itemType, TTypeCode valueType) {
  throw ERTE("Variable " + item.Name + " expects type " + TypeText(itemType) + " instead of type " +
             TypeText(valueType) + ".");
}

std::string NotDefined(const TDataItem& item) { return "Variable " + item.Name + " is not defined."; }

constexpr TTypeCode kBaseAndArray = tcAll | tcArray;
// A value and a defined variable must share one of these bits; ARRAY is compared on its own in
// TVarExpr::Assign.
constexpr TTypeCode kValueBits = tcBoolean | tcInteger | tcFloat | tcString | tcObject | tcClass;

}  // namespace

TExpr::TExpr(TExprKind kind, TWebScript* engine, std::string name, const TSourcePos& pos)
    : Name(std::move(name)), Pos(pos), Engine(engine), Kind_(kind) {}

TExpr::~TExpr() = default;

void TExpr::Assign(TValue) { throw ERTE("Can't assign a value to this expression"); }

TConstExpr::TConstExpr(TWebScript* engine, TValue value, const TSourcePos& pos)
    : TExpr(TExprKind::Const, engine, std::string(), pos), Value(std::move(value)) {}

TTypeCode TConstExpr::GetType() const { return TypeOf(Value, true); }

// --- Variables ---------------------------------------------------------------

TVarExpr::TVarExpr(TWebScript* engine, TDataItem* item, const TSourcePos& pos)
    : TVarExpr(TExprKind::Var, engine, item, pos) {}

// The exact type is compared, so a class derived from TVariable is not plain and keeps its own
// SetValue.
TVarExpr::TVarExpr(TExprKind kind, TWebScript* engine, TDataItem* item, const TSourcePos& pos)
    : TExpr(kind, engine, item->Name, pos), Item(item), PlainVariable_(typeid(*item) == typeid(TVariable)) {}

TTypeCode TVarExpr::GetType() const { return Item->Type; }

TValue TVarExpr::Eval() {
  Engine->SetCurrentPos(Pos);
  if (Item->IsUndefined()) Engine->Msgs().AddRuntime(Pos, NotDefined(*Item));
  return Item->Value;
}

void TVarExpr::Assign(TValue v) {
  TTypeCode t = QuickTypeOf(v, true, Engine->Bridged());
  if (!Item->IsUndefined()) {
    // XOR leaves the ARRAY bit set when just one side is an array, so an array never fits a plain
    // variable, even where both carry INTEGER.
    bool sameShape = ((t ^ Item->Type) & tcArray) == 0;
    if (!sameShape || (t & Item->Type & kValueBits) == 0)
      ExpectsType(*Item, Item->Type & kBaseAndArray, t & kBaseAndArray);
  }
  // Item->Value still holds the old value here, so the hook gets both; if it throws, v is not
  // stored.
  if (Engine->OnVarChange) Engine->OnVarChange(Engine, Item, Item->Value, v);
  if (PlainVariable_) {
    // What TVariable::SetValue does, with the type already known: this is
    // the assignment of every loop counter and every SET.
    Item->Value = std::move(v);
    // Replaces the whole code, so a fresh variable loses its VOID bit unless t carries one.
    Item->Type = t | tcVar;
  } else {
    Item->SetValue(std::move(v));
  }
}

// --- Array elements ------------------------------------------------------------

TArrayExpr::TArrayExpr(TWebScript* engine, TDataItem* item, const TSourcePos& pos)
    : TVarExpr(TExprKind::Array, engine, item, pos) {}

TArrayExpr::~TArrayExpr() = default;

void TArrayExpr::AddIndex(std::unique_ptr<TExpr> index) {
  if (index) Indexes_.push_back(std::move(index));
}

void TArrayExpr::CheckShape() const {
  const TDataItem& item = *Item;
  if (!item.IsUndefined() && item.Value.IsArray() && item.Value.AsArray().DimensionCount() == IndexCount()) return;
  ShapeFailure();
}

// Two indexes on a one-dimensional array give "2 instead of 1"; a value that is no array counts as
// 0 dimensions.
void TArrayExpr::ShapeFailure() const {
  if (Item->IsUndefined()) throw ERTE(NotDefined(*Item));
  int dims = Item->Value.IsArray() ? Item->Value.AsArray().DimensionCount() : 0;
  throw ERTE("Bad number of indices (" + std::to_string(IndexCount()) + " instead of " + std::to_string(dims) + ")");
}

// Evaluates the indexes from left to right, converting each to an integer before the next one
// runs.
size_t TArrayExpr::Place() {
  constexpr size_t kInline = 8;
  std::array<int32_t, kInline> inlineIndexes;
  std::vector<int32_t> manyIndexes;
  std::span<int32_t> indexes(inlineIndexes.data(), Indexes_.size());
  if (Indexes_.size() > kInline) {
    manyIndexes.resize(Indexes_.size());
    indexes = manyIndexes;
  }
  for (size_t d = 0; d < Indexes_.size(); ++d) {
    TValue index;
    EvaluateInto(*Indexes_[d], index);
    indexes[d] = IntegerOf(index);
  }
  // The indexes may have run code that changed the item.
  CheckShape();
  return Item->Value.AsArray().FlatPlace(indexes);
}

TValue TArrayExpr::Eval() {
  Engine->SetCurrentPos(Pos);
  try {
    // Place checks again, but this first look reports an unfit item before an index call can have
    // side effects.
    CheckShape();
    size_t place = Place();
    // The array is fetched only after Place, because an index call may have replaced the item's
    // value.
    return Item->Value.AsArray().Element(place);
  } catch (...) {
    // A message already recorded by a failing index passes through here, so it isn't reported
    // twice; true lets EStop pass too.
    RethrowIfPassing(true);
    try {
      throw;
    } catch (const std::exception& x) {
      Engine->Msgs().AddRuntime(Pos, x.what());
    }
  }
}

void TArrayExpr::Assign(TValue v) {
  CheckShape();
  TTypeCode t = QuickTypeOf(v, false, Engine->Bridged());
  // Tested ahead of Place, so a value of the wrong type is refused before any index runs.
  if ((t & Item->Type & tcAll) == 0) ExpectsType(*Item, Item->Type & tcAll, t);
  size_t place = Place();
  Item->Value.MutableArray().SetElement(place, v);
}

// --- Calls ------------------------------------------------------------------------

TFuncExpr::TFuncExpr(TWebScript* engine, std::string_view name, const TSourcePos& pos)
    : TExpr(TExprKind::Call, engine, UpperCase(name), pos),
      Func(engine->FindFunction(name)),
      ResultType(Func ? Func->ResultType : tcVoid) {}

TFuncExpr::~TFuncExpr() {
  for (int i = 0; i < Args_.Count(); ++i) delete Args_.Items(i);
}

void TFuncExpr::DropFastForm() {
  FastForm_.reset();
  FastFormBuilt_ = false;
}

// The flag is kept apart from the pointer because null is also a result: a tree that has no fast
// form isn't compiled again at each run.
TFastProgram* TFuncExpr::FastForm() {
  if (!FastFormBuilt_) {
    FastForm_ = CompileFastForm(*this);
    FastFormBuilt_ = true;
  }
  return FastForm_.get();
}

void TFuncExpr::AddArg(std::unique_ptr<TExpr> e) {
  if (!e) return;
  Args_.Add(e.release());
  DropFastForm();
  // The frame is reused from call to call, so it must learn that the argument list has changed.
  if (Frame_) Frame_->Invalidate();
}

// The index runs from 0 to ArgCount(), where the last appends: with arguments a and b, index 1
// gives a, e, b.
void TFuncExpr::InsertArg(int index, std::unique_ptr<TExpr> e) {
  if (!e) return;
  Args_.Insert(index, e.release());
  DropFastForm();
  if (Frame_) Frame_->Invalidate();
}

}  // namespace tarvel
