// Functions and the call: pattern choice, handing over, the result check,
// the function table, and the components that add functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rtl/text.h"
#include "runtime_tree_builder.h"
#include "script/engine/script_errors.h"
#include "script/engine/ws_lib.h"

namespace tarvel::testing {
namespace {

// A function whose body is a lambda, for probing what a call hands over.
class TProbeFunc : public TFunction {
public:
  using TBody = std::function<void(int, const TArgList&, TValue&)>;
  // A null body is accepted for probes that are only registered. Calling one would make the empty
  // std::function throw.
  TProbeFunc(std::string_view name, TTypeCode result, TBody body) : TFunction(name, result), Body(std::move(body)) {}
  void Eval(int pattern, const TArgList& args, TValue& result) override { Body(pattern, args, result); }
  TBody Body;
};

// Ownership moves to the engine, and the returned raw pointer is the engine's own. The argument
// {{}} means one pattern without parameters, which a call without arguments can match; an empty
// vector would leave the function uncallable. Patterns go in through AddPatternAlways, so the list
// stays as written, duplicates included.
TFunction* AddProbe(TWebScript& e, std::string_view name, TTypeCode result, std::vector<TTypes> patterns,
                    TProbeFunc::TBody body) {
  auto f = std::make_unique<TProbeFunc>(name, result, std::move(body));
  for (auto& p : patterns) f->AddPatternAlways(p);
  return e.AddFunction(std::move(f));
}

class CallTest : public ::testing::Test {
protected:
  // E has to come before B, because B keeps a reference to it. Members are built in this order and
  // destroyed in reverse.
  TWebScript E;
  TTreeBuilder B{E};
};

TEST_F(CallTest, ResultOfWrongTypeIsRefusedAndEmptyResultPasses) {
  // The declared result is INTEGER but the body stores a FLOAT. The value is not converted; the
  // run fails with both type names in the message.
  AddProbe(E, "F", tcInteger, {{}}, [](int, const TArgList&, TValue& r) { r = TValue(1.5); });
  // The body leaves the result untouched. Although STRING is declared, an empty result passes the
  // type check.
  AddProbe(E, "G", tcString, {{}}, [](int, const TArgList&, TValue&) {});
  EXPECT_TRUE(B.Run(B.Call("G")));
  EXPECT_FALSE(B.Run(B.Call("F")));
  EXPECT_EQ(B.LastMessage(), "Function F returns type FLOAT instead of INTEGER");
}

// A call argument reaches a FUNC parameter unevaluated and any other
// parameter as a constant holding its value; variables reach VAR
// parameters as themselves.
TEST_F(CallTest, HandsArgumentsOverAsThePatternSays) {
  std::vector<TExprKind> seen;
  // One recorder serves both probes and notes only the node kinds, in argument order. It captures
  // by reference, so the runs must happen while this scope is alive.
  auto record = [&](int, const TArgList& args, TValue&) {
    for (int i = 0; i < args.Count(); ++i) seen.push_back(args.Items(i)->Kind());
  };
  // FUNC on the first parameter keeps the "+" node as a Call, and VAR on the second keeps X as a
  // Var.
  AddProbe(E, "LAZY", tcVoid, {{tcFunc | tcAll, tcVar | tcAll}}, record);
  AddProbe(E, "EAGER", tcVoid, {{tcAll, tcAll}}, record);
  // SET runs first so that X holds 1 before "+" reads it. Both probes then get arguments of the
  // same shape, so only their patterns can make the recorded kinds differ.
  ASSERT_TRUE(B.Run(B.Call("SET", B.Var("X"), B.Const(1)),
                    B.Call("LAZY", B.Call("+", B.Const(1), B.Var("X")), B.Var("X")),
                    B.Call("EAGER", B.Call("+", B.Const(1), B.Var("X")), B.Var("X"))))
      << B.Messages();
  // The first two kinds come from LAZY, the last two from EAGER, where 1 + X and X were each
  // replaced by a constant.
  EXPECT_EQ(seen, (std::vector<TExprKind>{TExprKind::Call, TExprKind::Var, TExprKind::Const, TExprKind::Const}));
}

TEST_F(CallTest, EvaluatesArgumentsFirstToLastBeforeTheCall) {
  std::string order;
  auto mark = [&](std::string tag) {
    // The tag is captured by copy because the parameter of mark is gone once mark returns, while
    // order is shared by reference so the three bodies append to one string.
    return [&order, tag](int, const TArgList&, TValue& r) {
      order += tag;
      // The value must be an integer: A, B and OUTER are declared to return one, and OUTER's
      // pattern takes two.
      r = TValue(1);
    };
  };
  AddProbe(E, "A", tcInteger, {{}}, mark("a"));
  AddProbe(E, "B", tcInteger, {{}}, mark("b"));
  AddProbe(E, "OUTER", tcInteger, {{tcInteger, tcInteger}}, mark("o"));
  ASSERT_TRUE(B.Run(B.Call("OUTER", B.Call("A"), B.Call("B"))));
  EXPECT_EQ(order, "abo");
}

// The choice of pattern is remembered per node; a node whose argument types
// change between runs must choose again.
TEST_F(CallTest, ChoosesAgainWhenArgumentTypesChange) {
  // FLAG must exist before the tree is built. Otherwise Var("FLAG") would find no item and insert
  // a variable of its own. The engine owns the constant, and the raw pointer is kept to change its
  // value between runs.
  TDataItem* flag = E.DataItems().Insert(std::make_unique<TConstant>("FLAG", TValue(true)));
  // The tree is installed once and executed three times, so the same "+" node sees integers, then
  // strings, then integers again.
  E.SetCompiledTree(B.Call(
      "SCRIPT",
      B.Call("IF", B.Var("FLAG"), B.Call("BEGIN", B.Call("SET", B.Var("X"), B.Const(1)), B.Call("SET", B.Var("Y"), B.Const(2))),
             B.Call("BEGIN", B.Call("SET", B.Var("X"), B.Const("a")), B.Call("SET", B.Var("Y"), B.Const("b")))),
      B.Call("SEND", B.Call("+", B.Var("X"), B.Var("Y")))));
  // Going back to true also checks the way from strings to numbers: 1 + 2 gives 3, "a" + "b" gives
  // ab, then 3 again. A choice kept from the run before would fail in the second or third round.
  for (bool numbers : {true, false, true}) {
    flag->SetValue(TValue(numbers));
    ASSERT_TRUE(E.Execute()) << B.Messages();
    EXPECT_EQ(E.GetOutput(0), numbers ? "3" : "ab");
  }
}

// A host function that evaluates the node that called it again gets a
// second, independent call.
TEST_F(CallTest, NodeCalledAgainWhileItRuns) {
  // The probe's lambda reads this pointer through a reference, so it may be filled in after the
  // probe is registered, but before the run.
  TFuncExpr* self = nullptr;
  int depth = 0;
  AddProbe(E, "REC", tcInteger, {{tcInteger}}, [&](int, const TArgList& args, TValue& r) {
    // The argument is read into a local before the nested Eval, so each level adds its own copy.
    int n = args.Value(0).AsInteger();
    // The depth counter ends the recursion. Levels 1 and 2 evaluate the node again, level 3
    // returns 10, and the results add up on the way back: 10, 20, 30.
    r = TValue(++depth < 3 ? self->Eval().AsInteger() + n : n);
  });
  auto call = B.Call("REC", B.Const(10));
  // The address is taken before the node is moved into the tree. The move hands over ownership but
  // leaves the node where it is, so the pointer stays good during the run.
  self = call.get();
  ASSERT_TRUE(B.Run(B.Call("SEND", std::move(call))));
  EXPECT_EQ(E.GetOutput(0), "30");
}

TEST_F(CallTest, CallFunctionWithNodesOfTheHost) {
  TArgList args;
  auto a = B.Const(2), b = B.Const(3);
  // The list takes raw pointers, so a and b must outlive the calls.
  args.Add(a.get());
  args.Add(b.get());
  TValue r;
  E.CallFunction(*E.FindFunction("*"), args, r);
  EXPECT_EQ(r, TValue(6));
  // The same node is added a second time, which is enough to make three arguments; "*" accepted
  // two just above.
  args.Add(b.get());
  try {
    E.CallFunction(*E.FindFunction("*"), args, r);
    FAIL() << "three arguments accepted";
  } catch (const ERTE& x) {
    // Called directly by the host, the failure arrives as an ERTE that carries the text itself, so
    // no message list is read here.
    EXPECT_STREQ(x.what(), "Too many arguments for function *!");
  }
}

TEST_F(CallTest, FunctionWithoutPatternsCannotBeCalled) {
  // No pattern is added, so even an empty argument list matches nothing, and the message ends with
  // an empty pattern list.
  E.AddFunction(std::make_unique<TProbeFunc>("NONE", tcVoid, [](int, const TArgList&, TValue&) {}));
  EXPECT_FALSE(B.Run(B.Call("NONE")));
  EXPECT_EQ(B.LastMessage(), "Bad arguments for function \"NONE\": Arguments: () Parameter patterns: ");
}

TEST_F(CallTest, UnknownFunctionNodeFailsWhenRun) {
  auto node = B.Call("NOSUCH");
  // Building the node does not fail. The function pointer stays null and the type reads as void
  // until a run reports the missing name. Both checks come before the move that gives the node
  // away.
  EXPECT_EQ(node->Func, nullptr);
  EXPECT_EQ(node->GetType(), tcVoid);
  EXPECT_FALSE(B.Run(std::move(node)));
  EXPECT_EQ(B.LastMessage(), "Function NOSUCH is not defined");
}

// Outside a run a call node still records its failure and raises the
// signal, as constant folding in the compiler needs.
TEST_F(CallTest, FoldingOutsideARun) {
  auto sum = B.Call("+", B.Const(2), B.Const(3));
  EXPECT_EQ(sum->Eval(), TValue(5));
  auto bad = B.Call("DIV", B.Const(1), B.Const(0));
  // The exception is checked by type only; its text is read from the engine's messages.
  EXPECT_THROW(bad->Eval(), EScriptError);
  EXPECT_EQ(B.LastMessage(), "Division by zero");
  EXPECT_TRUE(E.Msgs().HasErrors());
}

TEST(FunctionTable, NamesAreUniqueWithoutRegardToCase) {
  TWebScript e;
  e.AddFunction(std::make_unique<TProbeFunc>("abc", tcVoid, nullptr));
  try {
    e.AddFunction(std::make_unique<TProbeFunc>("ABC", tcVoid, nullptr));
    FAIL() << "second ABC accepted";
  } catch (const Exception& x) {
    EXPECT_STREQ(x.what(), "A function with this name (\"ABC\") is already existing");
  }
  // A new engine already has SEND, so a host function cannot take that name in another case.
  EXPECT_THROW(e.AddFunction(std::make_unique<TProbeFunc>("send", tcVoid, nullptr)), Exception);
  // The function was registered as "abc", so this shows that the stored name is upper case as well
  // as that the search ignores case.
  EXPECT_EQ(e.FindFunction("Abc")->Name, "ABC");
}

TEST(FunctionTable, StaysOrderedAndGivesRemovedFunctionsBack) {
  TWebScript e;
  // Neighbours are compared with a strict "less than", which rules out equal names as well as
  // wrong order.
  for (int i = 1; i < e.Functions().Count(); ++i)
    EXPECT_LT(CompareText(e.Functions().At(i - 1)->Name, e.Functions().At(i)->Name), 0);
  // The count of functions in a new engine. It has to be changed whenever a built-in function is
  // added or removed.
  EXPECT_EQ(e.Functions().Count(), 49);
  TFunction* f = e.AddFunction(std::make_unique<TProbeFunc>("MINE", tcVoid, nullptr));
  EXPECT_EQ(f->Engine, &e);
  EXPECT_TRUE(e.RemoveFunction(f));
  // A second removal finds nothing and returns false. The object is still alive here, because the
  // first removal did not delete it.
  EXPECT_FALSE(e.RemoveFunction(f));
  EXPECT_EQ(e.FindFunction("MINE"), nullptr);
  // Removal passed ownership back to the caller, so the test must delete the function.
  delete f;
}

TEST(FunctionPatterns, AddPatternSkipsSameTextAddPatternAlwaysDoesNot) {
  TProbeFunc f("F", tcVoid, nullptr);
  f.AddPattern({4, 16});
  f.AddPattern({4, 16});
  EXPECT_EQ(f.PatternCount(), 1);
  // The third pattern has the same text as the stored one but is kept, which makes two.
  f.AddPatternAlways(TTypes{4, 16});
  EXPECT_EQ(f.PatternCount(), 2);
}

TEST(CompFunction, WithoutEventFailsWithItsName) {
  TWebScript e;
  TTreeBuilder b(e);
  // The empty parameter list still lets a call without arguments match, so the run gets as far as
  // the missing event.
  e.AddFunction(std::make_unique<TCompFunction>("HOST", tcString, std::initializer_list<TTypeCode>{}));
  EXPECT_FALSE(b.Run(b.Call("HOST")));
  EXPECT_EQ(b.LastMessage(), "Can't evaluate function HOST. Event OnEval/OnExEval not defined!");
}

// --- Declarations -------------------------------------------------------------

struct TDeclCase {
  const char* Text;
  // Expected in upper case, whatever the case in the text.
  std::string Name;
  std::vector<std::string> Patterns;  // AsText of each
  TTypeCode Result;
};

// Lets a failing case print its declaration text.
std::ostream& operator<<(std::ostream& os, const TDeclCase& c) { return os << c.Text; }

class DeclarationTest : public ::testing::TestWithParam<TDeclCase> {};

TEST_P(DeclarationTest, Parses) {
  const TDeclCase& c = GetParam();
  TFunctionDeclaration d = ParseDeclaration(c.Text, "F.Declaration");
  EXPECT_EQ(d.Name, c.Name);
  std::vector<std::string> patterns;
  for (const TTypes& p : d.Patterns) patterns.push_back(p.AsText());
  EXPECT_EQ(patterns, c.Patterns);
  EXPECT_EQ(d.ResultType, c.Result);
}

// Repeated types merge, so FLOAT FLOAT OPEN gives FLOAT OPEN, and modifiers come out in a fixed
// order. Without parentheses there is still one empty pattern, and without a result type the
// result is void.
INSTANTIATE_TEST_SUITE_P(
    Runtime, DeclarationTest,
    ::testing::Values(TDeclCase{"MAX(INTEGER, INTEGER), (FLOAT FLOAT OPEN): MULT", "MAX",
                                {"(INTEGER, INTEGER)", "(FLOAT OPEN)"}, 12},
                      TDeclCase{"now", "NOW", {"()"}, tcVoid},
                      TDeclCase{"f()", "F", {"()"}, tcVoid},
                      TDeclCase{"g(var array integer, func all open): array string;", "G",
                                {"(ARRAY VAR INTEGER, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS OPEN)"},
                                tcArray | tcString},
                      TDeclCase{"h(add, void): integer float", "H", {"(INTEGER/FLOAT/STRING, VOID)"}, tcMult}));

TEST(Declaration, MalformedTextIsAStop) {
  // These cover a missing name, an unclosed list, a second pattern without parentheses, an unknown
  // parameter type, a wrong separator and an unknown result type.
  for (const char* text : {"1", "F(INTEGER", "F(INTEGER), INTEGER", "F(FOO)", "F(INTEGER; STRING)", "F: FOO"}) {
    EXPECT_THROW(ParseDeclaration(text, "F.Declaration"), EScriptError) << text;
  }
}

class TwsFuncTest : public ::testing::Test {
protected:
  TWebScript* E = Create<TWebScript>(nullptr);
  TwsFunc* F = Create<TwsFunc>(nullptr);
  // A test that frees the engine itself must set E to null, or it would be freed twice here.
  void TearDown() override {
    Free(F);
    Free(E);
  }
};

TEST_F(TwsFuncTest, EmptyDeclarationIsRefused) {
  // The name is set first because the message starts with it.
  F->SetName("Twice");
  try {
    F->SetDeclaration("");
    FAIL();
  } catch (const Exception& x) {
    EXPECT_STREQ(x.what(), "Twice.Declaration mustn't be empty!");
  }
}

TEST_F(TwsFuncTest, AddsItsFunctionAndRunsItsEvent) {
  F->SetDeclaration("Twice(INTEGER): INTEGER");
  F->SetScript(E);
  ASSERT_NE(E->FindFunction("TWICE"), nullptr);
  TTreeBuilder b(*E);
  // The event is set after attaching, so it is looked up at the time of the call.
  F->SetOnEval([&](TComponent* sender, TWebScript* script, int, const TArgList& args, TValue& r) {
    EXPECT_EQ(sender, F);
    EXPECT_EQ(script, E);
    r = TValue(args.Value(0).AsInteger() * 2);
  });
  ASSERT_TRUE(b.Run(b.Call("SEND", b.Call("TWICE", b.Const(21))))) << b.Messages();
  EXPECT_EQ(E->GetOutput(0), "42");
  F->SetScript(nullptr);
  EXPECT_EQ(E->FindFunction("TWICE"), nullptr);
}

TEST_F(TwsFuncTest, LetsGoOfADestroyedEngine) {
  F->SetDeclaration("Once");
  F->SetScript(E);
  Free(E);
  // Keeps TearDown from freeing the engine again.
  E = nullptr;
  EXPECT_EQ(F->Script(), nullptr);
  EXPECT_EQ(F->Function(), nullptr);
}

class TTwoLib : public TwsLib {
public:
  using TwsLib::TwsLib;
  // Open to the tests, which may replace the names before attaching.
  std::vector<std::string> Names{"ONE", "TWO"};
  void AddFunctions() override {
    for (auto& n : Names) AddFunction(std::make_unique<TProbeFunc>(n, tcVoid, nullptr));
  }
};

TEST(TwsLib, AddsOnAttachRemovesOnDetach) {
  TWebScript e;
  TTwoLib* lib = Create<TTwoLib>(nullptr);
  lib->SetScript(&e);
  ASSERT_NE(e.FindFunction("ONE"), nullptr);
  EXPECT_EQ(e.FindFunction("TWO")->Lib, lib);
  lib->SetScript(nullptr);
  EXPECT_EQ(e.FindFunction("ONE"), nullptr);
  lib->SetScript(&e);
  // Freed while still attached, so destruction has to take the functions out as well.
  Free(lib);
  EXPECT_EQ(e.FindFunction("TWO"), nullptr);
}

TEST(TwsLib, EngineDestroyedFirst) {
  TTwoLib* lib = Create<TTwoLib>(nullptr);
  {
    // The engine dies at the end of this block, while the library is still attached. The library
    // must drop its pointer then, so that freeing it later does not reach a dead engine.
    TWebScript e;
    lib->SetScript(&e);
  }
  EXPECT_EQ(lib->Script(), nullptr);
  Free(lib);
}

TEST(TwsLib, NameClashFailsOnAttach) {
  TWebScript e;
  TTwoLib* lib = Create<TTwoLib>(nullptr);
  // MINE goes in before "Send" clashes with the built-in SEND, so the attach fails halfway. After
  // the library is freed, MINE must be gone too.
  lib->Names = {"MINE", "Send"};
  EXPECT_THROW(lib->SetScript(&e), Exception);
  Free(lib);
  EXPECT_EQ(e.FindFunction("MINE"), nullptr);
}

}  // namespace
}  // namespace tarvel::testing
