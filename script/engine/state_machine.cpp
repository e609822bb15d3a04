#include "script/engine/state_machine.h"

namespace tarvel {

namespace {

// Character classes of the table.
constexpr TCharSet Blank = Codes({0, 9, 10, 13}) | Chars(" ");
constexpr TCharSet Digit = Range('0', '9');
constexpr TCharSet Letter = Range('A', 'Z') | Range('a', 'z') | Chars("_");
constexpr TCharSet Alnum = Letter | Digit;
constexpr TCharSet HexDigit = Digit | Range('A', 'F') | Range('a', 'f');
// What may follow a name, a number or a string.
constexpr TCharSet Delim = Blank | Chars("%()*+,-/:;<=>[]}");
// What may follow ":", "<" or ">" without making a two-character symbol.
constexpr TCharSet OpFollow = Blank | Chars("#$%'()*+,-/:;<=>[]_}") | Digit | Range('A', 'Z') |
                              Range('a', 'z');
constexpr TCharSet HtmlChar = AllChars() - Codes({0}) - Chars("<");
constexpr TCharSet StrChar = AllChars() - Codes({13}) - Chars("'");
// A "//" comment ends at CR, at the end of the text, and at an LF that does
// not follow a CR (text with LF line ends); in CR LF text the CR comes first.
constexpr TCharSet LineEnd = Codes({0, 13, 10});

// The input column of a row: a fixed set, a mode-dependent set, or "any"
// (the otherwise-transition).
struct TInput {
  constexpr TInput(TCharSet set) : Set(set) {}
  constexpr TInput(TModeSlot slot) : Slot(slot) {}
  static constexpr TInput Any() {
    TInput i{TCharSet()};
    i.IsAny = true;
    return i;
  }
  TCharSet Set;
  TModeSlot Slot = TModeSlot::Fixed;
  bool IsAny = false;
};

struct TRow {
  TStateId State;
  TInput Input;
  TTransitionClass Class;
  uint8_t Options;
  TAction Action;
  TStateId Next;
  const char* Message = nullptr;
};

constexpr TRow Fail(TStateId state, TInput input, const char* message) {
  return TRow{state, input, TTransitionClass::Error, 0, TAction::None, TStateId::Count, message};
}

using enum TStateId;
using enum TAction;
constexpr auto take = TTransitionClass::Consume;
constexpr auto skip = TTransitionClass::Seek;
constexpr auto check = TTransitionClass::Check;
constexpr uint8_t _ = 0, S = toStart, F = toFinal, SF = toStart | toFinal;
constexpr TInput any = TInput::Any();
constexpr TModeSlot A = TModeSlot::A, B = TModeSlot::B, C = TModeSlot::C, D = TModeSlot::D;

// Rows in the order in which the transitions are tried; the "any" row of a
// state is its otherwise-transition and comes last.
constexpr TRow kRows[] = {
    // state            input             class  opts action          next
    {Html,              HtmlChar,         take,  S,   None,           Html},
    {Html,              Chars("<"),       take,  _,   None,           HtmlLt},
    {Html,              Codes({0}),       take,  F,   EmitHtml,       Html},

    {HtmlLt,            B,                take,  F,   EmitHtml,       ScriptOpen},  // "<%"
    {HtmlLt,            C,                take,  _,   None,           HtmlLtBang},  // "<!"
    {HtmlLt,            any,              take,  _,   None,           Html},

    {HtmlLtBang,        Chars("-"),       take,  _,   None,           HtmlLtBangDash},
    {HtmlLtBang,        any,              check, _,   None,           Html},

    {HtmlLtBangDash,    Chars("-"),       take,  F,   EmitHtml,       ScriptOpen},
    {HtmlLtBangDash,    any,              check, _,   None,           Html},

    {ScriptOpen,        Chars("="),       take,  SF,  EmitPrint,      ScriptCode},
    {ScriptOpen,        any,              check, _,   None,           ScriptCode},

    {ScriptCode,        Blank,            skip,  _,   None,           ScriptCode},
    {ScriptCode,        Letter,           take,  S,   None,           Ident},
    {ScriptCode,        Digit,            take,  S,   None,           IntDigits},
    {ScriptCode,        Chars("'"),       skip,  S,   None,           StringBody},
    {ScriptCode,        Chars("#"),       skip,  S,   None,           CharCode},
    {ScriptCode,        Chars(":"),       take,  S,   None,           ColonSeen},
    {ScriptCode,        Chars("*+-="),    take,  SF,  EmitWord,       ScriptCode},
    {ScriptCode,        Chars("]"),       take,  SF,  EmitWord,       AfterBracket},
    {ScriptCode,        Chars("(),;[]}"), take,  SF,  EmitWord,       ScriptCode},
    {ScriptCode,        Chars("/"),       take,  S,   None,           Slash},
    {ScriptCode,        Chars("<"),       take,  S,   None,           LessSeen},
    {ScriptCode,        Chars(">"),       take,  S,   None,           GreaterSeen},
    {ScriptCode,        Chars("{"),       skip,  _,   None,           BraceOpen},
    {ScriptCode,        Chars("$"),       take,  S,   None,           HexStart},
    {ScriptCode,        A,                take,  S,   None,           ScriptClose},  // "%>"
    {ScriptCode,        Chars("."),       skip,  F,   EmitMember,     Member},
    Fail(ScriptCode,    any,              "Invalid character"),

    {ScriptClose,       Chars(">"),       take,  _,   None,           Html},
    Fail(ScriptClose,   any,              "> expected"),

    {BraceOpen,         Chars("}"),       skip,  _,   Restart,        ScriptCode},
    {BraceOpen,         Chars("$"),       take,  SF,  EmitWord,       SwitchName},
    {BraceOpen,         any,              skip,  _,   None,           BraceComment},

    {BraceComment,      Chars("}"),       skip,  _,   Restart,        ScriptCode},
    {BraceComment,      any,              skip,  _,   None,           BraceComment},

    {LineComment,       LineEnd,          skip,  _,   Restart,        ScriptCode},
    {LineComment,       any,              skip,  _,   None,           LineComment},

    {SlashDash,         Chars("-"),       take,  _,   None,           ScriptClose},  // "/--"
    Fail(SlashDash,     any,              "Invalid character"),

    {Slash,             Chars("/"),       skip,  _,   None,           LineComment},
    {Slash,             D,                take,  _,   None,           SlashDash},  // "/-"
    {Slash,             any,              check, F,   EmitWord,       ScriptCode},

    {SwitchName,        Letter,           take,  S,   None,           Ident},
    Fail(SwitchName,    any,              "Name of compiler switch expected"),

    {CharCode,          Digit,            take,  _,   None,           CharCodeDec},
    {CharCode,          Chars("$"),       take,  _,   None,           CharCodeHexStart},
    Fail(CharCode,      any,              "Number expected"),

    {CharCodeDec,       Digit,            take,  _,   None,           CharCodeDec},
    {CharCodeDec,       Chars("'"),       check, _,   AppendCharCode, ScriptCode},
    {CharCodeDec,       Chars("#"),       check, _,   AppendCharCode, ScriptCode},
    {CharCodeDec,       Delim,            check, F,   AppendCharCode, ScriptCode},
    Fail(CharCodeDec,   any,              "Invalid character"),

    {CharCodeHexStart,  HexDigit,         take,  _,   None,           CharCodeHex},
    Fail(CharCodeHexStart, any,           "Hexadecimal digit expected"),

    {CharCodeHex,       HexDigit,         take,  _,   None,           CharCodeHex},
    {CharCodeHex,       Chars("'"),       check, _,   AppendCharCode, ScriptCode},
    {CharCodeHex,       Chars("#"),       check, _,   AppendCharCode, ScriptCode},
    {CharCodeHex,       Delim,            check, F,   AppendCharCode, ScriptCode},
    Fail(CharCodeHex,   any,              "Hexadecimal digit expected"),

    {Ident,             Alnum,            take,  _,   None,           Ident},
    {Ident,             Chars("."),       skip,  F,   EmitWord,       Member},
    {Ident,             Delim,            check, F,   EmitWord,       ScriptCode},
    Fail(Ident,         any,              "Invalid character"),

    {Member,            Alnum,            take,  S,   None,           Member},
    {Member,            Chars("."),       skip,  F,   EmitMember,     Member},
    {Member,            Delim,            check, F,   EmitMember,     ScriptCode},
    Fail(Member,        any,              "Invalid character"),

    {AfterBracket,      Chars("."),       skip,  _,   None,           Member},
    {AfterBracket,      any,              check, _,   None,           ScriptCode},

    {IntDigits,         Digit,            take,  _,   None,           IntDigits},
    {IntDigits,         Chars("."),       take,  _,   None,           FracDigits},
    {IntDigits,         Chars("Ee"),      take,  _,   None,           ExpStart},
    {IntDigits,         Delim,            check, F,   EmitInteger,    ScriptCode},
    Fail(IntDigits,     any,              "Number, point or exponent expected"),

    {FracDigits,        Digit,            take,  _,   None,           FracDigits},
    {FracDigits,        Chars("Ee"),      take,  _,   None,           ExpStart},
    {FracDigits,        Delim,            check, F,   EmitFloat,      ScriptCode},
    Fail(FracDigits,    any,              "Number or exponent expected"),

    {ExpStart,          Chars("+-"),      take,  _,   None,           ExpSign},
    {ExpStart,          Digit,            take,  _,   None,           ExpDigits},
    Fail(ExpStart,      any,              "Number or minus expected"),

    {ExpSign,           Digit,            take,  _,   None,           ExpDigits},
    Fail(ExpSign,       any,              "Number expected"),

    {ExpDigits,         Digit,            take,  _,   None,           ExpDigits},
    {ExpDigits,         Delim,            check, F,   EmitFloat,      ScriptCode},
    Fail(ExpDigits,     any,              "Number expected"),

    {HexStart,          HexDigit,         take,  _,   None,           HexDigits},
    Fail(HexStart,      any,              "Hexadecimal digit expected"),

    {HexDigits,         HexDigit,         take,  _,   None,           HexDigits},
    {HexDigits,         Delim,            check, F,   EmitHex,        ScriptCode},
    Fail(HexDigits,     any,              "Hexadecimal digit expected"),

    {StringBody,        StrChar,          take,  _,   None,           StringBody},
    {StringBody,        Chars("'"),       skip,  _,   None,           StringQuote},
    Fail(StringBody,    any,              "End of string constant not found (end of line)"),

    {StringQuote,       Chars("'"),       take,  _,   None,           StringBody},  // "''"
    {StringQuote,       Chars("#"),       check, _,   AppendString,   ScriptCode},
    {StringQuote,       Delim,            check, F,   AppendString,   ScriptCode},
    Fail(StringQuote,   any,              "Invalid character"),

    {ColonSeen,         Chars("="),       take,  F,   EmitWord,       ScriptCode},
    {ColonSeen,         OpFollow,         check, F,   EmitWord,       ScriptCode},
    Fail(ColonSeen,     any,              "\"=\" expected."),

    {GreaterSeen,       Chars("="),       take,  F,   EmitWord,       ScriptCode},
    {GreaterSeen,       OpFollow,         check, F,   EmitWord,       ScriptCode},
    Fail(GreaterSeen,   any,              "\"=\" expected."),

    {LessSeen,          Chars("="),       take,  F,   EmitWord,       ScriptCode},
    {LessSeen,          Chars(">"),       take,  F,   EmitWord,       ScriptCode},
    {LessSeen,          OpFollow,         check, F,   EmitWord,       ScriptCode},
    Fail(LessSeen,      any,              "\">\" or \"=\" expected"),
};
constexpr size_t kRowCount = std::size(kRows);

// Whether the fixed sets of a state's rows leave no character to an
// otherwise-transition the state does not have.
constexpr bool CoversAll(size_t first, size_t end) {
  TCharSet covered;
  for (size_t i = first; i < end; ++i) {
    if (kRows[i].Input.Slot != TModeSlot::Fixed) return false;
    covered = covered | kRows[i].Input.Set;
  }
  return covered == AllChars();
}

// The characters that make state take row i again (see TTransition::Run):
// those of its set that no earlier row of the state claims. Rows that follow
// a mode-dependent row get no run, as their earlier sets vary by mode.
constexpr TCharSet RunOf(size_t first, size_t i) {
  const TRow& r = kRows[i];
  bool loops = r.Next == r.State && (r.Class == take || r.Class == skip) && r.Action == None && !(r.Options & F);
  if (!loops) return TCharSet();
  TCharSet earlier;
  for (size_t k = first; k < i; ++k) {
    if (kRows[k].Input.Slot != TModeSlot::Fixed) return TCharSet();
    earlier = earlier | kRows[k].Input.Set;
  }
  return (r.Input.IsAny ? AllChars() : r.Input.Set) - earlier;
}

struct TBuiltMachine {
  std::array<TTransition, kRowCount> Transitions{};
  std::array<TState, kStateCount> States{};
};

// Groups the rows into states. A table mistake (a state's rows split up, a
// row after "any", a state without rows, a state that may find no
// transition) is a throw here, which stops the compilation of this file.
constexpr TBuiltMachine Build() {
  TBuiltMachine m;
  std::array<bool, kStateCount> seen{};
  for (size_t i = 0; i < kRowCount;) {
    size_t state = size_t(kRows[i].State);
    if (seen[state]) throw "the rows of a state must stand together";
    seen[state] = true;
    size_t first = i, listedEnd = i;
    for (; i < kRowCount && size_t(kRows[i].State) == state; ++i) {
      const TRow& r = kRows[i];
      if (listedEnd != i) throw "the \"any\" row must be the last of its state";
      if (!r.Input.IsAny) listedEnd = i + 1;
      TCharSet run = RunOf(first, i);
      m.Transitions[i] =
          TTransition{r.Input.Set, r.Input.Slot, r.Class, r.Options, r.Action, r.Next, r.Message, run, !run.IsEmpty()};
    }
    bool hasAny = listedEnd != i;
    if (!hasAny && !CoversAll(first, i)) throw "a state without \"any\" row must cover every character";
    m.States[state] = TState{uint16_t(first), uint16_t(listedEnd - first), uint16_t(hasAny ? listedEnd : listedEnd - 1)};
  }
  for (bool s : seen) {
    if (!s) throw "every state needs rows";
  }
  return m;
}

constexpr TBuiltMachine kBuilt = Build();
static_assert(kBuilt.States.size() == kStateCount);

constexpr std::array<std::string_view, kStateCount> kStateNames = {
#define TARVEL_STATE_NAME(s) #s,
    TARVEL_TOKENIZER_STATES(TARVEL_STATE_NAME)
#undef TARVEL_STATE_NAME
};

constexpr TCharSet kNone;
constexpr std::array<TModeSets, 3> kModeSets = {{
    // A: "%" closes   B: "<%" opens   C: "<!" opens   D: "/-" closes
    {kNone, kNone, kNone, kNone},                 // tmNormal
    {Chars("%"), Chars("%"), kNone, kNone},       // tmHtmlASP
    {kNone, kNone, Chars("!"), Chars("-")},       // tmHtmlComment
}};

const TStateMachine kMachine{kBuilt.Transitions.data(), kBuilt.States};

}  // namespace

std::string_view StateName(TStateId state) {
  return state < TStateId::Count ? kStateNames[size_t(state)] : std::string_view("(none)");
}

const TModeSets* ModeSets(TTokenizerMode mode) {
  return size_t(mode) < kModeSets.size() ? &kModeSets[size_t(mode)] : nullptr;
}

const TStateMachine& Machine() { return kMachine; }

}  // namespace tarvel
