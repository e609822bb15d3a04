/*
 * Turns a module's text into tokens by walking the state machine one character, or one run of
 * characters, at a time. ReadToken finds the transition for the character at the scan position,
 * collects consumed characters in Accumulated_, and lets Perform turn them into the token's kind
 * and value. State_ and Scan_ survive between calls, so each token starts where the previous one
 * ended, in the state it left behind. Peek, Accept and PeekNext buffer what ReadToken yields;
 * calling ReadToken directly goes past the tokens they hold.
 */
#include "script/engine/tokenizer.h"

#include "script/engine/classify_word.h"
#include "script/engine/token_conversions.h"

namespace tarvel {

namespace {
constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
}  // namespace

TTokenizer::TTokenizer(std::string_view text, std::string_view moduleName, TMsgs& msgs,
                       TTokenizerMode mode)
    : Msgs_(&msgs), Mode_(mode), Machine_(Machine()), ModeSets_(ModeSets(mode)) {
  // ReadToken emits nothing merely because the text ends, so a number in the last place needs a
  // character after it to finish it; the three appended ones provide that.
  Text_.reserve(text.size() + 3);
  Text_.append(text);
  Text_.append("\r\n", 2);
  Text_.push_back('\0');
  int32_t module = msgs.RegisterModule(moduleName);
  StartPos_ = TSourcePos::Unset(module);
  LastPos_ = StartPos_;
  Scan_ = TSourcePos{1, 1, 1, module};
  // ReadToken dereferences ModeSets_ whenever the state is not Count, so a mode without sets must
  // begin in Count.
  if (!ModeSets_) {
    State_ = TStateId::Count;
  } else {
    State_ = mode == tmNormal ? TStateId::ScriptCode : TStateId::Html;
  }
}

TTokenizer::~TTokenizer() = default;

TTokenKind TTokenizer::ClassifyWord(std::string_view text) const { return ClassifyWordText(text); }

bool TTokenizer::ReadToken(TToken& token) {
  token.Kind = TTokenKind::None;
  token.Pos = StartPos_;
  token.Text.clear();
  token.FloatValue = 0;
  token.IntegerValue = 0;
  Accumulated_.clear();
  const size_t length = Text_.size();
  while (size_t(Scan_.CharIndex) <= length && State_ != TStateId::Count) {
    auto c = static_cast<unsigned char>(Text_[size_t(Scan_.CharIndex) - 1]);
    const TTransition& t = Machine_.Find(State_, c, *ModeSets_);
    if (t.Class == TTransitionClass::Error) TransitionError(t, c);
    // Fixed before the advance, so the position is that of the character that starts the token;
    // later start transitions leave it alone.
    if ((t.Options & toStart) && token.Pos.IsUnset()) token.Pos = Scan_;
    // A Check transition does not move the scan position, so its next state sees the same
    // character again. That is how the character that ends one token can begin the following one.
    if (Advances(t.Class)) {
      size_t count = TakenBy(t);
      if (t.Class == TTransitionClass::Consume) Accumulated_.append(Text_.data() + Scan_.CharIndex - 1, count);
      AdvanceOver(count);
    }
    // The action sees the character just consumed, because the append comes first. Without an
    // action the collected text carries over to the next state.
    if (t.Action != TAction::None) {
      Perform(t.Action, token);
      Accumulated_.clear();
    }
    State_ = t.Next;
    if (t.Options & toFinal) return true;
  }
  // Used up: the state stays where it is, and every later call finds the
  // scan position past the end again.
  return false;
}

// The character at the scan position is counted without a test, since Find has already matched it;
// with no run the result is 1.
size_t TTokenizer::TakenBy(const TTransition& t) const {
  size_t from = size_t(Scan_.CharIndex) - 1, end = from + 1;
  if (t.HasRun) {
    while (end < Text_.size() && t.Run.Contains(Text_[end])) ++end;
  }
  return end - from;
}

void TTokenizer::AdvanceOver(size_t count) {
  const size_t from = size_t(Scan_.CharIndex) - 1;
  auto prev = static_cast<unsigned char>(from > 0 ? Text_[from - 1] : 0);
  for (size_t i = from; i < from + count; ++i) {
    auto c = static_cast<unsigned char>(Text_[i]);
    // A lone LF ends a line as CR does, so LF-only files count lines right;
    // the LF of a CR LF pair leaves line and column as the CR set them.
    if (c == CR || (c == LF && prev != CR)) {
      ++Scan_.Line;
      Scan_.Column = 1;
    } else if (c != LF) {
      ++Scan_.Column;
    }
    prev = c;
  }
  Scan_.CharIndex += int32_t(count);
}

void TTokenizer::Perform(TAction action, TToken& token) {
  switch (action) {
    case TAction::None: break;
    // Unsets the position, so that the next start transition fixes it afresh.
    case TAction::Restart: token.Pos = StartPos_; break;
    case TAction::EmitHtml: EmitHtml(token); break;
    case TAction::EmitPrint: token.Kind = TTokenKind::PrintStart; break;
    case TAction::EmitWord:
      token.Kind = ClassifyWord(Accumulated_);
      // Keywords and symbols are told apart by kind alone and keep an empty text.
      if (token.Kind == TTokenKind::Name) SetUpperText(token);
      break;
    // There is no keyword lookup here, so a member spelled like a keyword is still a MemberName.
    case TAction::EmitMember:
      token.Kind = TTokenKind::MemberName;
      SetUpperText(token);
      break;
    case TAction::EmitHex: EmitHex(token); break;
    case TAction::EmitInteger: EmitInteger(token); break;
    case TAction::EmitFloat: EmitFloat(token); break;
    case TAction::AppendCharCode: AppendCharCode(token); break;
    case TAction::AppendString:
      token.Kind = TTokenKind::StringConst;
      // Appended, not assigned, so that quoted pieces and character codes in a row can build one
      // constant.
      token.Text += Accumulated_;
      break;
  }
}

void TTokenizer::SetUpperText(TToken& token) const {
  // In place, so the token's text keeps its room from token to token.
  token.Text.assign(Accumulated_);
  for (char& c : token.Text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
}

void TTokenizer::StopAtScan(std::string message) { Msgs_->AddStop(Scan_, std::move(message)); }

// Called before the advance, so the message points at the offending character itself.
void TTokenizer::TransitionError(const TTransition& t, unsigned char c) {
  StopAtScan(std::string(t.Message) + " (\"" + char(c) + "\", " + std::to_string(c) + ")");
}

void TTokenizer::EmitHtml(TToken& token) const {
  token.Kind = TTokenKind::HtmlText;
  token.Text = TrimHtmlText(Accumulated_);
}

void TTokenizer::EmitHex(TToken& token) {
  // The accumulated text is "$" followed by the digits.
  if (!ParseHexConstant(std::string_view(Accumulated_).substr(1), token.IntegerValue)) {
    StopAtScan("Invalid hexadezimal constant \"" + Accumulated_ + "\"");
  }
  token.Kind = TTokenKind::IntegerConst;
}

void TTokenizer::EmitInteger(TToken& token) {
  if (!ParseIntegerConstant(Accumulated_, token.IntegerValue)) {
    StopAtScan("Invalid integer constant \"" + Accumulated_ + "\"");
  }
  token.Kind = TTokenKind::IntegerConst;
}

void TTokenizer::EmitFloat(TToken& token) {
  if (!ParseFloatConstant(Accumulated_, token.FloatValue)) {
    StopAtScan("Invalid floating point constant \"" + Accumulated_ + "\"");
  }
  token.Kind = TTokenKind::FloatConst;
}

void TTokenizer::AppendCharCode(TToken& token) {
  std::string_view text = Accumulated_;
  int32_t code = -1;
  bool ok = text.starts_with('$') ? ParseHexConstant(text.substr(1), code) : ParseIntegerConstant(text, code);
  // Both "$41" and "65" give "A". The test for negative codes is needed because $FFFFFFFF parses
  // successfully, as -1.
  if (!ok || code < 0 || code > 255) StopAtScan("Invalid char constant \"" + Accumulated_ + "\"");
  token.Text.push_back(static_cast<char>(code));
  token.Kind = TTokenKind::StringConst;
}

bool TTokenizer::HasToken() {
  if (HasCurrent_) return true;
  // The look-ahead token was read before anything ReadToken would give now, so it must come first.
  // Swapping keeps the string storage of both tokens in use.
  if (HasNext_) {
    std::swap(Current_, Next_);
    HasNext_ = false;
    HasCurrent_ = true;
  } else {
    HasCurrent_ = ReadToken(Current_);
  }
  return HasCurrent_;
}

bool TTokenizer::Peek(TTokenKind kind) {
  if (!HasToken()) return false;
  // Noted even when the kind does not match; once the text is used up, it stays at the last token
  // examined.
  LastPos_ = Current_.Pos;
  return Current_.Kind == kind;
}

bool TTokenizer::Accept(TTokenKind kind) {
  if (!Peek(kind)) return false;
  HasCurrent_ = false;
  return true;
}

bool TTokenizer::PeekNext(TTokenKind kind) {
  if (!HasNext_) HasNext_ = ReadToken(Next_);
  return HasNext_ && Next_.Kind == kind;
}

}  // namespace tarvel
