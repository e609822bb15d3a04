// Renders what a tokenizer reads as one line of text, so a test states the
// whole token stream (kinds, texts, values, positions, the stop message) in
// one expected string.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "script/engine/script_errors.h"
#include "script/engine/tokenizer.h"

namespace tarvel::testing_tokens {

inline std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == 0) out += "\\0";
    else if (c >= 127 || c < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else out += char(c);
  }
  return out;
}

inline std::string Render(const TToken& t) {
  std::string out(TokenKindName(t.Kind));
  switch (t.Kind) {
    case TTokenKind::Name:
    case TTokenKind::MemberName:
    case TTokenKind::StringConst:
    case TTokenKind::HtmlText: out += " \"" + Escaped(t.Text) + "\""; break;
    case TTokenKind::IntegerConst: out += " " + std::to_string(t.IntegerValue); break;
    case TTokenKind::FloatConst: {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.15g", t.FloatValue);
      out += buf;
      break;
    }
    default: break;
  }
  if (t.Pos.IsUnset()) return out + " @-";
  return out + " @" + std::to_string(t.Pos.Line) + ":" + std::to_string(t.Pos.Column);
}

// Every token of the text joined with " | "; a stop error ends the line
// with its formatted message.
inline std::string Tokens(TTokenizerMode mode, std::string_view text) {
  TMsgs msgs;
  TTokenizer tokenizer(text, "*MainModule*", msgs, mode);
  TToken token;
  std::string out;
  auto add = [&out](const std::string& s) { out += (out.empty() ? "" : " | ") + s; };
  try {
    while (tokenizer.ReadToken(token)) add(Render(token));
  } catch (const EScriptError&) {
    add(Escaped(msgs.Items(msgs.Count() - 1).FormattedText()));
  }
  return out;
}

}  // namespace tarvel::testing_tokens
