/*
 * Turns an expression tree into text by recursion: PrintTree writes a node's name and calls itself
 * through List for indexes and arguments, while constants go to PrintLiteral. Kind() decides the
 * static_cast, so it must agree with the node's real class.
 */
#include "script/engine/tree_printer.h"

#include "script/engine/value_convert.h"

namespace tarvel {

namespace {

std::string TextLiteral(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    // Unsigned, so that bytes from 128 up do not turn negative where char is signed and pass for
    // control characters.
    auto code = static_cast<unsigned char>(c);
    if (code < 32) {
      if (quoted) out += '\'';
      quoted = false;
      out += '#' + std::to_string(code);
      continue;
    }
    // An apostrophe opens only where a quoted piece begins: A, LF, B becomes 'A'#10'B'.
    if (!quoted) out += '\'';
    quoted = true;
    out += c;
    if (c == '\'') out += '\'';
  }
  if (quoted) out += '\'';
  return out.empty() ? "''" : out;
}

std::string ArrayLiteral(const TArray& a) {
  std::string out = "[";
  // Elements go back through PrintLiteral, so texts inside are quoted and nested arrays keep their
  // brackets; an empty array gives [].
  for (size_t i = 0; i < a.ElementCount(); ++i) out += (i ? ", " : "") + PrintLiteral(a.Element(i));
  return out + "]";
}

template <class Item>
std::string List(int count, Item item) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? ", " : "") + PrintTree(*item(i));
  return out;
}

}  // namespace

std::string PrintLiteral(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::String: return TextLiteral(v.AsString());
    case TValueKind::Boolean: return v.AsBoolean() ? "TRUE" : "FALSE";
    case TValueKind::Array: return ArrayLiteral(v.AsArray());
    case TValueKind::Empty: return "EMPTY";
    default: return ValueToText(v);
  }
}

std::string PrintTree(const TExpr& e) {
  switch (e.Kind()) {
    case TExprKind::Const: return PrintLiteral(static_cast<const TConstExpr&>(e).Value);
    case TExprKind::Var: return e.Name;
    case TExprKind::Array: {
      auto& a = static_cast<const TArrayExpr&>(e);
      return e.Name + "[" + List(a.IndexCount(), [&](int i) { return a.Index(i); }) + "]";
    }
    case TExprKind::Call: {
      auto& c = static_cast<const TFuncExpr&>(e);
      return e.Name + "(" + List(c.ArgCount(), [&](int i) { return c.Arg(i); }) + ")";
    }
    case TExprKind::Other: break;
  }
  return e.Name;
}

}  // namespace tarvel
