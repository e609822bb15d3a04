// The expression tree that the compiler builds and the engine runs.
//
// Every statement and operator is a call node (TFuncExpr) of a named engine
// function; its arguments are nodes again. Leaves are constants, variables
// and array elements. A node belongs to one engine; the compiler owns what it
// is building, the engine owns the compiled tree, and a call node owns its
// arguments (an array node its index expressions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/engine/source_pos.h"
#include "script/engine/type_codes.h"
#include "script/engine/value.h"

namespace tarvel {

class TWebScript;
class TFunction;
class TFastProgram;
class TDataItem;
struct TCallFrame;

// What a call needs to know of a node to type it as an argument: a variable
// adds VAR, an array element VAR and ARRAY, a call FUNC; a constant is
// handed over as it is.
enum class TExprKind : uint8_t { Const, Var, Array, Call, Other };

class TExpr {
public:
  TExpr(TExprKind kind, TWebScript* engine, std::string name, const TSourcePos& pos);
  virtual ~TExpr();
  TExpr(const TExpr&) = delete;
  TExpr& operator=(const TExpr&) = delete;

  // The node's type code: a constant's value type, a data item's type, a
  // call's declared result type.
  virtual TTypeCode GetType() const = 0;
  virtual TValue Eval() = 0;
  // Stores a value through the node; only variables and array elements take
  // one, any other node raises ERTE.
  virtual void Assign(TValue v);

  TExprKind Kind() const { return Kind_; }

  std::string Name;     // upper case: the function's or data item's name, empty for a constant
  TSourcePos Pos;
  TWebScript* Engine;   // not owned

private:
  TExprKind Kind_;
};

class TConstExpr : public TExpr {
public:
  TConstExpr(TWebScript* engine, TValue value, const TSourcePos& pos);
  TTypeCode GetType() const override;
  TValue Eval() override { return Value; }

  TValue Value;
};

class TVarExpr : public TExpr {
public:
  TVarExpr(TWebScript* engine, TDataItem* item, const TSourcePos& pos);
  TTypeCode GetType() const override;
  // A copy of the item's value; an undefined item is the run-time message
  // "Variable %s is not defined." at this node.
  TValue Eval() override;
  // A defined variable keeps its kind: the value must share a base type with
  // it and agree in being an array, else ERTE "Variable %s expects type %s
  // instead of type %s.". OnVarChange runs before the value is stored.
  void Assign(TValue v) override;
  // Assign with the common case first: a plain variable that keeps its
  // kind of value while nothing watches. Defined in evaluate.h.
  inline void AssignValue(TValue&& v);

  TDataItem* Item;  // not owned: lives in the engine's data item table

protected:
  // Whether Item is a TVariable, whose SetValue Assign does itself.
  bool PlainVariable_;

  TVarExpr(TExprKind kind, TWebScript* engine, TDataItem* item, const TSourcePos& pos);
};

// An element of an array data item: NAME[i, j, ...].
class TArrayExpr : public TVarExpr {
public:
  TArrayExpr(TWebScript* engine, TDataItem* item, const TSourcePos& pos);
  ~TArrayExpr() override;

  // Takes ownership; a null index is ignored.
  void AddIndex(std::unique_ptr<TExpr> index);
  int IndexCount() const { return static_cast<int>(Indexes_.size()); }
  TExpr* Index(int i) const { return Indexes_[static_cast<size_t>(i)].get(); }

  // Failures other than control flow become the run-time message of this
  // node.
  TValue Eval() override;
  // Failures are raised as ERTE for the assigning call to record.
  void Assign(TValue v) override;
  // Raises ERTE unless the item is an array with as many dimensions as
  // the node has indexes.
  void CheckShape() const;

private:
  size_t Place();
  [[noreturn]] void ShapeFailure() const;

  std::vector<std::unique_ptr<TExpr>> Indexes_;  // owned
};

// A list of argument nodes, as a call hands them to a function. The list
// does not own its nodes; the call node that holds its arguments in one
// frees them itself.
class TArgList {
public:
  TArgList() { Items_.reserve(3); }
  int Add(TExpr* e) {
    Items_.push_back(e);
    return Count() - 1;
  }
  // Moves the nodes from index on one place up.
  void Insert(int index, TExpr* e) { Items_.insert(Items_.begin() + index, e); }
  // Empties the list without freeing the nodes.
  void Clear() { Items_.clear(); }
  int Count() const { return static_cast<int>(Items_.size()); }
  TExpr* Items(int i) const { return Items_[static_cast<size_t>(i)]; }
  // The value of an argument that the call evaluated before handing it over
  // (every argument whose parameter is neither VAR nor FUNC arrives as a
  // constant node).
  const TValue& Value(int i) const { return static_cast<const TConstExpr*>(Items(i))->Value; }

private:
  std::vector<TExpr*> Items_;  // not owned
};

// A call of a named engine function. The function is looked up when the
// node is made; Func stays null when there is none (the compiler reports
// that as "Function %s is not defined").
class TFuncExpr final : public TExpr {
public:
  TFuncExpr(TWebScript* engine, std::string_view name, const TSourcePos& pos);
  ~TFuncExpr() override;

  // Take ownership; a null expression is ignored.
  void AddArg(std::unique_ptr<TExpr> e);
  void InsertArg(int index, std::unique_ptr<TExpr> e);
  int ArgCount() const { return Args_.Count(); }
  TExpr* Arg(int i) const { return Args_.Items(i); }
  // Changed only through AddArg and InsertArg, which let the node know.
  const TArgList& Args() const { return Args_; }

  TTypeCode GetType() const override { return ResultType; }
  // Checks stop request, time-out and debugger hook, then calls the
  // function. Every failure becomes one run-time message at the innermost
  // call node that sees it; control-flow exceptions pass on.
  TValue Eval() override;
  // Eval into result (emptied first), sparing a temporary: a call that
  // evaluates an argument call puts its value straight where it is needed.
  // Defined in evaluate.h.
  inline void EvalInto(TValue& result);

  TFunction* Func;               // not owned: lives in the engine's function table
  TTypeCode ResultType;

  // The fast form of the program this node is the root of (fast_code.h),
  // built at its first run; null before, and for a tree the fast form
  // does not take.
  TFastProgram* FastForm();

private:
  TArgList Args_;                      // owned nodes
  std::unique_ptr<TCallFrame> Frame_;  // scratch space reused by every call of this node
  std::unique_ptr<TFastProgram> FastForm_;
  bool FastFormBuilt_ = false;
  void DropFastForm();
  // What EvalInto does once the checks before a call are made.
  void CallGeneral(TValue& result);
};

}  // namespace tarvel
