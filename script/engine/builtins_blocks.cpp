// Blocks, assignment, arrays and the type of a variable.
#include <vector>

#include "script/engine/builtins.h"
#include "script/engine/data_item.h"
#include "script/engine/evaluate.h"
#include "script/engine/script_errors.h"

namespace tarvel {

void TBeginFunc::Eval(int, const TArgList& args, TValue&) {
  for (int i = 0; i < args.Count(); ++i) EvaluateStatement(*args.Items(i));
}

void TSetFunc::Eval(int, const TArgList& args, TValue&) { args.Items(0)->Assign(args.Value(1)); }

// Pattern 0 (undefined variable, element type, lengths...) makes a new
// array; pattern 1 (array variable, length) resizes its last dimension in
// place, without the assignment rules.
void TSetArrayFunc::Eval(int pattern, const TArgList& args, TValue&) {
  if (pattern == 0) {
    std::vector<int32_t> lengths;
    for (int i = 2; i < args.Count(); ++i) lengths.push_back(IntegerArg(args, i));
    args.Items(0)->Assign(NewArray(IntegerArg(args, 1), std::move(lengths)));
    return;
  }
  TDataItem* item = static_cast<TVarExpr*>(args.Items(0))->Item;
  if (item->IsUndefined()) throw ERTE("Variable " + item->Name + " is not defined.");
  item->Value.MutableArray().SetLastLength(IntegerArg(args, 1));
}

void TTypeFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(args.Items(0)->GetType()); }

}  // namespace tarvel
