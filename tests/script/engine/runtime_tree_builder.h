// Builds expression trees in code, the way the compiler will, so the
// runtime can be tested on its own:
//   Call("SET", Var("X"), Const(1))
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "script/engine/data_item.h"
#include "script/engine/expr.h"
#include "script/engine/function.h"
#include "script/engine/msgs.h"
#include "script/engine/tree_printer.h"
#include "script/engine/web_script.h"

namespace tarvel::testing {

class TTreeBuilder {
public:
  explicit TTreeBuilder(TWebScript& engine) : E(engine) {}

  std::unique_ptr<TExpr> Const(TValue v) { return std::make_unique<TConstExpr>(&E, std::move(v), Here()); }

  // A variable is declared by its first use, as the compiler does.
  std::unique_ptr<TExpr> Var(std::string_view name) { return std::make_unique<TVarExpr>(&E, Item(name), Here()); }

  template <class... Index>
  std::unique_ptr<TExpr> Elem(std::string_view name, Index... indexes) {
    auto a = std::make_unique<TArrayExpr>(&E, Item(name), Here());
    (a->AddIndex(std::move(indexes)), ...);
    return a;
  }

  template <class... Args>
  std::unique_ptr<TFuncExpr> Call(std::string_view name, Args... args) {
    auto f = std::make_unique<TFuncExpr>(&E, name, Here());
    (f->AddArg(std::move(args)), ...);
    return f;
  }

  TDataItem* Item(std::string_view name) {
    if (TDataItem* item = E.FindDataItem(name)) return item;
    return E.DataItems().Insert(std::make_unique<TVariable>(name));
  }

  // Each node gets its own line, so a message's line tells which node
  // recorded it.
  TSourcePos Here() { return TSourcePos{Line_, Line_++, 1, 0}; }

  // Installs a SCRIPT of the statements and runs it.
  template <class... Stmts>
  bool Run(Stmts... statements) {
    E.SetCompiledTree(Call("SCRIPT", std::move(statements)...));
    return E.Execute();
  }

  // The formatted texts of the engine's messages, one per line.
  std::string Messages() const {
    std::string out;
    for (int i = 0; i < E.Msgs().Count(); ++i) out += E.Msgs().Items(i).FormattedText() + "\n";
    return out;
  }
  // The plain text of the last message, or empty text.
  std::string LastMessage() const {
    int n = E.Msgs().Count();
    return n ? E.Msgs().Items(n - 1).PlainText() : std::string();
  }

  TWebScript& E;

private:
  int Line_ = 1;
};

}  // namespace tarvel::testing
