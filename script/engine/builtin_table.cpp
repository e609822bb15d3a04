// The built-in functions, one line each: name, result type, patterns.
#include <initializer_list>
#include <memory>

#include "script/engine/builtins.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// F is the class whose Eval or ValueOp does the work, so one class can serve several script names.
template <class F>
void Add(TWebScript& engine, std::string_view name, TTypeCode result, TPatternList patterns) {
  engine.AddFunction(MakeFunction<F>(name, result, patterns));
}

// Codes: 1663 FUNC ALL OPEN; 255 VAR ALL; 129 VAR VOID; 1028 INTEGER OPEN;
// 510 ARRAY VAR with every base type but VOID; 1151 ALL OPEN; 639 FUNC ALL;
// 514 FUNC BOOLEAN; 1537 OPEN FUNC VOID; 133 VAR INTEGER/VOID; 36
// INTEGER/OBJECT; 68 INTEGER/CLASS; 140 VAR INTEGER/FLOAT; 382 ARRAY of
// every base type but VOID.
constexpr TTypeCode V = tcVoid, B = tcBoolean, I = tcInteger, F = tcFloat, S = tcString;

}  // namespace

// The order of the patterns in a list is part of each function's contract: Eval and ValueOp
// receive the index of the pattern chosen, so swapping two patterns of "+" would add texts and
// join numbers. The operators must be registered before the loop at the end looks them up by name
// to set Pure.
void RegisterBuiltins(TWebScript& e) {
  Add<TBeginFunc>(e, "Script", V, {{1663}});
  Add<TBeginFunc>(e, "Begin", V, {{1663}});
  // The target is 255 = 128 + 127, a variable of whatever base type; the value is 127, the same
  // types without VAR.
  Add<TSetFunc>(e, "Set", V, {{255, 127}});
  Add<TSetArrayFunc>(e, "SetArray", V, {{129, 4, 4, 1028}, {510, 4}});
  Add<TTypeFunc>(e, "Type", I, {{255}});
  Add<TAddOutputFunc>(e, "AddOutput", I, {{}});
  Add<TGetActiveOutputFunc>(e, "GetActiveOutput", I, {{}});
  Add<TSetActiveOutputFunc>(e, "SetActiveOutput", V, {{4}});
  Add<TGetOutputCountFunc>(e, "GetOutputCount", I, {{}});
  Add<TGetOutputFunc>(e, "GetOutput", S, {{4}});
  Add<TSetOutputFunc>(e, "SetOutput", V, {{4, 16}});
  Add<TSendFunc>(e, "Send", V, {{1151}});
  Add<TSendLnFunc>(e, "SendLn", V, {{1151}});
  Add<TSendToFunc>(e, "SendTo", V, {{4, 1151}});
  Add<TSendLnToFunc>(e, "SendLnTo", V, {{4, 1151}});
  Add<TSendFileFunc>(e, "SendFile", V, {{16}});
  Add<TLoadPluginFunc>(e, "LoadPlugin", V, {{16}});
  Add<TUnloadPluginFunc>(e, "UnloadPlugin", V, {{16}});
  Add<TGetPluginInfoFunc>(e, "GetPluginInfo", S, {{16, 16}});
  Add<TGetLoadedPluginFunc>(e, "GetLoadedPlugin", S, {{4}});
  Add<TExitFunc>(e, "exit", V, {{}});
  Add<TBreakFunc>(e, "break", V, {{}});
  Add<TContinueFunc>(e, "continue", V, {{}});
  Add<TForwardFunc>(e, "forward", V, {{16}});
  // Three forms: condition with one branch, with two, or alone. The branches carry FUNC (639 = 512
  // + 127) while the condition is a plain Boolean.
  Add<TIfFunc>(e, "If", V, {{2, 639}, {2, 639, 639}, {2}});
  Add<TWhileFunc>(e, "While", V, {{514, 1663}, {2, 1663}});
  Add<TRepeatFunc>(e, "Repeat", V, {{514, 1537}, {2, 1537}});
  // 133 = 128 + 4 + 1, so the loop variable may be VOID as well as INTEGER.
  Add<TForFunc>(e, "For", V, {{133, 4, 4, 4, 1663}});
  Add<TGreaterFunc>(e, ">", B, {{12, 12}, {16, 16}, {2, 2}});
  Add<TLessFunc>(e, "<", B, {{12, 12}, {16, 16}, {2, 2}});
  // Equality shares patterns 0 to 2 with the ordering operators, then adds objects (36 = 32 + 4)
  // and classes (68 = 64 + 4), each also pairing with an integer.
  Add<TEqualFunc>(e, "=", B, {{12, 12}, {16, 16}, {2, 2}, {36, 36}, {68, 68}});
  Add<TUnEqualFunc>(e, "<>", B, {{12, 12}, {16, 16}, {2, 2}, {36, 36}, {68, 68}});
  Add<TGreaterEqualFunc>(e, ">=", B, {{12, 12}, {16, 16}, {2, 2}});
  Add<TLessEqualFunc>(e, "<=", B, {{12, 12}, {16, 16}, {2, 2}});
  Add<TNotFunc>(e, "not", B | I, {{2}, {4}});
  Add<TAndFunc>(e, "and", B | I, {{2, 2}, {4, 4}});
  Add<TOrFunc>(e, "or", B | I, {{2, 2}, {4, 4}});
  Add<TXorFunc>(e, "xor", B | I, {{2, 2}, {4, 4}});
  // This is arithmetic negation: ~5 gives -5, whereas "not" on the integer 5 gives -6.
  Add<TNegFunc>(e, "~", I | F, {{12}});
  Add<TAddFunc>(e, "+", I | F | S, {{12, 12}, {16, 16}});
  Add<TSubFunc>(e, "-", I | F, {{12, 12}});
  Add<TMulFunc>(e, "*", I | F, {{12, 12}});
  // The result is a float even for two integers: 7 / 2 gives 3.5, while 7 div 2 gives 3.
  Add<TDivideFunc>(e, "/", F, {{12, 12}});
  Add<TDivFunc>(e, "div", I, {{4, 4}});
  Add<TModFunc>(e, "mod", I, {{4, 4}});
  // Pattern 0 steps by 1, pattern 1 by the second argument. 140 = 128 + 8 + 4 demands a numeric
  // variable.
  Add<TIncFunc>(e, "inc", V, {{140}, {140, 12}});
  Add<TDecFunc>(e, "dec", V, {{140}, {140, 12}});
  Add<TLengthFunc>(e, "length", I, {{382}, {16}});
  Add<TCopyrightFunc>(e, "copyright", S, {{}});
  // The operators, which the compiler folds on constants, depend on their
  // operands alone.
  for (std::string_view op : {">", "<", "=", "<>", ">=", "<=", "not", "and", "or", "xor", "~", "+", "-", "*", "/",
                              "div", "mod"})
    e.FindFunction(op)->Pure = true;
}

}  // namespace tarvel
