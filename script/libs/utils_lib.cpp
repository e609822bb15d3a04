/*
 * Fills a script engine with the utility functions and the replacement-mode constants.
 * AddFunctions builds one function object per script name, gives it a result type and its accepted
 * argument patterns, and passes it to the library; the constants go straight to the engine. A
 * function later learns by number which pattern a call matched, so the order of patterns in the
 * table is part of its contract. RemoveFunctions undoes the constants here and leaves the
 * functions to the base class.
 */
#include "script/libs/utils_lib.h"

#include <initializer_list>
#include <memory>

#include "script/libs/random_state.h"
#include "script/libs/text_edit.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

namespace {

using TPatterns = std::initializer_list<std::initializer_list<TTypeCode>>;

// Patterns are numbered from 0 in the order given, and the function's Eval or ValueOp receives
// that number.
template <class F>
void Add(TwsLib& lib, std::string_view name, TTypeCode result, TPatterns patterns) {
  auto f = std::make_unique<F>(name, result);
  for (auto p : patterns) f->AddPattern(p);
  // Ownership passes to the library, so f is empty after this line.
  lib.AddFunction(std::move(f));
}

constexpr TTypeCode V = tcVoid, B = tcBoolean, I = tcInteger, F = tcFloat, S = tcString, M = tcMult;
constexpr TTypeCode VarS = tcVar | tcString;
constexpr TTypeCode OpenValues = tcAdd | tcOpen;  // INTEGER/FLOAT/STRING OPEN

// Adding and removing both read the names from this array; the indexes in AddFunctions must stay
// in step with its order.
constexpr const char* kConstantNames[3] = {"rfAllIgnoreCase", "rfReplaceAll", "rfIgnoreCase"};

}  // namespace

// Creating another library restarts the shared sequence, even one a script has fixed with
// RandSeed.
TwsUtilsLib::TwsUtilsLib(TComponent* AOwner) : TwsLib(AOwner) { RandomState::SeedFromClock(); }

// The engine must be set before this runs, because Script() is dereferenced at the end.
void TwsUtilsLib::AddFunctions() {
  TwsLib& l = *this;
  Add<TAbsFunc>(l, "Abs", M, {{M}});
  Add<TRoundFunc>(l, "Round", I, {{F}});
  Add<TTruncFunc>(l, "Trunc", I, {{F}});
  Add<TIntFunc>(l, "Int", F, {{F}});
  Add<TFracFunc>(l, "Frac", F, {{F}});
  Add<TExpFunc>(l, "Exp", F, {{F}});
  Add<TLnFunc>(l, "Ln", F, {{F}});
  Add<TPowerFunc>(l, "Power", F, {{F, F}});
  Add<TLogNFunc>(l, "LogN", F, {{F, F}});
  Add<TSqrFunc>(l, "Sqr", F, {{F}});
  Add<TSqrtFunc>(l, "Sqrt", F, {{F}});
  Add<TSinFunc>(l, "Sin", F, {{F}});
  Add<TCosFunc>(l, "Cos", F, {{F}});
  Add<TTanFunc>(l, "Tan", F, {{F}});
  // The inner braces are one pattern without arguments; a bare {} would register no pattern.
  Add<TPiFunc>(l, "Pi", F, {{}});
  Add<TNowFunc>(l, "Now", F, {{}});
  Add<TTimeFunc>(l, "Time", F, {{}});
  Add<TEncodeDateFunc>(l, "EncodeDate", F, {{I, I, I}});
  Add<TEncodeTimeFunc>(l, "EncodeTime", F, {{I, I, I, I}});
  Add<TIncMonthFunc>(l, "IncMonth", F, {{F, I}});
  Add<TIsLeapYearFunc>(l, "IsLeapYear", B, {{I}});
  Add<TFormatDateTimeFunc>(l, "FormatDateTime", S, {{S, F}});
  // VarS marks the argument that is written back: Eval gets it unevaluated, reads its text and
  // assigns the new one, so the result is void.
  Add<TInsertFunc>(l, "Insert", V, {{S, VarS, I}});
  Add<TDeleteFunc>(l, "Delete", V, {{VarS, I, I}});
  Add<TCopyFunc>(l, "Copy", S, {{S, I, I}});
  Add<TPosFunc>(l, "Pos", I, {{S, S}});
  Add<TStrToIntFunc>(l, "StrToInt", I, {{S}});
  Add<TStrToIntDefFunc>(l, "StrToIntDef", I, {{S, I}});
  Add<TIntToStrFunc>(l, "IntToStr", S, {{I}});
  Add<TFormatFunc>(l, "Format", S, {{S, OpenValues}});
  Add<TFloatToStrFunc>(l, "FloatToStr", S, {{F}});
  Add<TFloatToStrFFunc>(l, "FloatToStrf", S, {{F, I, I, I}});
  Add<TIntToHexFunc>(l, "IntToHex", S, {{I, I}});
  Add<TUpperCaseFunc>(l, "UpperCase", S, {{S}});
  Add<TLowerCaseFunc>(l, "LowerCase", S, {{S}});
  Add<TAnsiUpperCaseFunc>(l, "AnsiUpperCase", S, {{S}});
  Add<TAnsiLowerCaseFunc>(l, "AnsiLowerCase", S, {{S}});
  Add<TCompareStrFunc>(l, "CompareStr", I, {{S, S}});
  Add<TAnsiCompareStrFunc>(l, "AnsiCompareStr", I, {{S, S}});
  Add<TCompareTextFunc>(l, "CompareText", I, {{S, S}});
  Add<TAnsiCompareTextFunc>(l, "AnsiCompareText", I, {{S, S}});
  Add<TRandGFunc>(l, "RandG", F, {{F, F}});
  // No argument must stay pattern 0 and the integer limit pattern 1, as TRandomFunc::Eval branches
  // on that number. Both deliver a float.
  Add<TRandomFunc>(l, "Random", F, {{}, {I}});
  Add<TRandomizeFunc>(l, "Randomize", V, {{}});
  Add<TRandSeedFunc>(l, "RandSeed", V, {{I}});
  Add<TOneWayFunc>(l, "OneWay", S, {{S}});
  Add<TSetLengthfunc>(l, "SetLength", V, {{VarS, I}});
  // Three arguments are pattern 0, which replaces the first occurrence; the fourth argument of
  // pattern 1 carries the mode built from the constants below.
  Add<TStringReplaceFunc>(l, "StringReplace", S, {{S, S, S}, {S, S, S, I}});
  Script()->SetHostConstant(kConstantNames[0], rfAllIgnoreCase);
  Script()->SetHostConstant(kConstantNames[1], rfReplaceAll);
  Script()->SetHostConstant(kConstantNames[2], rfIgnoreCase);
}

void TwsUtilsLib::RemoveFunctions() {
  // The engine may already be gone, and a name it no longer holds is skipped.
  if (TWebScript* engine = Script())
    for (const char* name : kConstantNames)
      if (engine->FindHostItem(name)) engine->RemoveHostItem(name);
  TwsLib::RemoveFunctions();
}

}  // namespace tarvel
