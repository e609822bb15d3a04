// The tokenizer's state machine: states holding ordered transitions, each
// labelled with a character set, plus one otherwise-transition. It is one
// read-only table for the whole process (see state_machine.cpp for the
// table itself); tokenizers of every mode read it at the same time, and the
// four transitions whose sets depend on the mode take them from the reading
// tokenizer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "script/engine/char_set.h"
#include "script/engine/token.h"

namespace tarvel {

#define TARVEL_TOKENIZER_STATES(X)                                                                \
  X(Html) X(HtmlLt) X(HtmlLtBang) X(HtmlLtBangDash) X(ScriptOpen) X(ScriptCode) X(ScriptClose)     \
  X(BraceOpen) X(BraceComment) X(LineComment) X(SlashDash) X(Slash) X(SwitchName) X(CharCode)      \
  X(CharCodeDec) X(CharCodeHexStart) X(CharCodeHex) X(Ident) X(Member) X(AfterBracket)             \
  X(IntDigits) X(FracDigits) X(ExpStart) X(ExpSign) X(ExpDigits) X(HexStart) X(HexDigits)          \
  X(StringBody) X(StringQuote) X(ColonSeen) X(GreaterSeen) X(LessSeen)

enum class TStateId : uint8_t {
#define TARVEL_STATE(s) s,
  TARVEL_TOKENIZER_STATES(TARVEL_STATE)
#undef TARVEL_STATE
      Count  // also "no state": a tokenizer of an unknown mode stays there
};
inline constexpr size_t kStateCount = size_t(TStateId::Count);

std::string_view StateName(TStateId state);

// The transition classes form a chain: a Seek transition is a Check that
// also advances past the character, a Consume transition a Seek that also
// keeps it. Error transitions end tokenizing with their message.
enum class TTransitionClass : uint8_t { Check, Seek, Consume, Error };
inline constexpr bool Advances(TTransitionClass c) {
  return c == TTransitionClass::Seek || c == TTransitionClass::Consume;
}

enum class TAction : uint8_t {
  None, Restart, EmitHtml, EmitPrint, EmitWord, EmitMember, EmitHex, EmitInteger, EmitFloat,
  AppendCharCode, AppendString
};

// Start: the token's position is fixed here if still unset. Final: the
// token is handed back after the action.
inline constexpr uint8_t toStart = 1;
inline constexpr uint8_t toFinal = 2;

// The four transitions whose sets come from the tokenizer's mode:
// A the closing "%" in script code, B "%" after "<", C "!" after "<",
// D "-" after "/".
enum class TModeSlot : uint8_t { Fixed, A, B, C, D };
using TModeSets = std::array<TCharSet, 4>;  // the sets of A to D

// The sets of A to D for a mode; nullptr for a mode that does not exist.
const TModeSets* ModeSets(TTokenizerMode mode);

struct TTransition {
  TCharSet Set;  // used when Slot is Fixed
  TModeSlot Slot = TModeSlot::Fixed;
  TTransitionClass Class = TTransitionClass::Check;
  uint8_t Options = 0;
  TAction Action = TAction::None;
  TStateId Next = TStateId::Count;
  const char* Message = nullptr;  // of an Error transition
  // For a transition that loops back to its own state without action or
  // final option: the characters for which this state would take this very
  // transition again. A run of them is taken in one step; it is the same as
  // taking them one by one, only faster. Empty for other transitions.
  TCharSet Run;
  bool HasRun = false;

  const TCharSet& SetFor(const TModeSets& modeSets) const {
    return Slot == TModeSlot::Fixed ? Set : modeSets[size_t(Slot) - 1];
  }
};

// A state's listed transitions are Transitions[First .. First + Count - 1],
// its otherwise-transition Transitions[Otherwise].
struct TState {
  uint16_t First = 0;
  uint16_t Count = 0;
  uint16_t Otherwise = 0;
};

struct TStateMachine {
  const TTransition* Transitions;
  std::array<TState, kStateCount> States;

  // The first listed transition whose set holds c, else the otherwise one.
  const TTransition& Find(TStateId state, unsigned char c, const TModeSets& modeSets) const {
    const TState& s = States[size_t(state)];
    const TTransition* t = Transitions + s.First;
    for (const TTransition* end = t + s.Count; t != end; ++t) {
      if (t->SetFor(modeSets).Contains(c)) return *t;
    }
    return Transitions[s.Otherwise];
  }
};

// The one machine of the process. It is a constant table, so it exists
// from the moment the library is loaded and never changes.
const TStateMachine& Machine();

}  // namespace tarvel
