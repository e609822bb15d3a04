// The tokenizer: reads one script module (the main text, an included file or
// a function declaration) with the shared state machine and hands tokens to
// the compiler. Every lexical error becomes a stop message in the message
// list, which raises EScriptError.
#pragma once

#include <string>
#include <string_view>

#include "script/engine/msgs.h"
#include "script/engine/state_machine.h"
#include "script/engine/token.h"

namespace tarvel {

class TTokenizer {
public:
  // Registers moduleName in msgs' module table. msgs is not owned and must
  // outlive the tokenizer.
  TTokenizer(std::string_view text, std::string_view moduleName, TMsgs& msgs, TTokenizerMode mode);
  virtual ~TTokenizer();
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // Reads the next token into token; false when the text is used up (and
  // from then on).
  virtual bool ReadToken(TToken& token);
  // The token kind of a word or a symbol text.
  virtual TTokenKind ClassifyWord(std::string_view text) const;

  // Parser interface. The tokenizer holds at most one current token and one
  // look-ahead token; loading a current token takes the look-ahead token if
  // there is one, else reads a new one.

  // Loads a current token if there is none; true if one exists.
  bool HasToken();
  // The current token as it is now, or nullptr. The compiler may relabel it.
  TToken* Current() { return HasCurrent_ ? &Current_ : nullptr; }
  // Loads a current token if there is none; notes its position in LastPos
  // and answers whether it is of the kind.
  bool Peek(TTokenKind kind);
  // Peek, and on success discards the current token.
  bool Accept(TTokenKind kind);
  // Discards the current token.
  void Skip() { HasCurrent_ = false; }
  // Reads a look-ahead token if there is none, without touching the current
  // token; answers whether the look-ahead token is of the kind.
  bool PeekNext(TTokenKind kind);

  // Position of the token that Peek examined last.
  const TSourcePos& LastPos() const { return LastPos_; }
  // An unset position in this tokenizer's module.
  const TSourcePos& StartPos() const { return StartPos_; }
  TTokenizerMode Mode() const { return Mode_; }
  TMsgs& Msgs() const { return *Msgs_; }

private:
  // The characters from the scan position on that t takes again in a run
  // (at least the one at the scan position).
  size_t TakenBy(const TTransition& t) const;
  void AdvanceOver(size_t count);
  void Perform(TAction action, TToken& token);
  [[noreturn]] void StopAtScan(std::string message);
  [[noreturn]] void TransitionError(const TTransition& t, unsigned char c);
  void SetUpperText(TToken& token) const;
  void EmitHtml(TToken& token) const;
  void EmitHex(TToken& token);
  void EmitInteger(TToken& token);
  void EmitFloat(TToken& token);
  void AppendCharCode(TToken& token);

  std::string Text_;  // the module text with CR LF NUL appended
  TMsgs* Msgs_;       // not owned
  TTokenizerMode Mode_;
  const TStateMachine& Machine_;
  const TModeSets* ModeSets_;
  TStateId State_;
  TSourcePos Scan_;
  TSourcePos StartPos_;
  TSourcePos LastPos_;
  std::string Accumulated_;
  TToken Current_;
  TToken Next_;
  bool HasCurrent_ = false;
  bool HasNext_ = false;
};

}  // namespace tarvel
