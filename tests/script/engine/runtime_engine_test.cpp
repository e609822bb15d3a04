// The engine object's properties, and the tree printer that tests and the
// command-line runner use to show a tree.
#include <gtest/gtest.h>

#include "runtime_tree_builder.h"

namespace tarvel::testing {
namespace {

TEST(EngineObject, VersionIsFixed) {
  TWebScript e;
  EXPECT_EQ(e.Version(), "1.6.1");
  // The call is accepted but changes nothing.
  e.SetVersion("2.0");
  EXPECT_EQ(e.Version(), "1.6.1");
}

TEST(EngineObject, PathsEndWithADelimiter) {
  TWebScript e;
  EXPECT_EQ(e.IncludePath(), "");
  // The delimiter is added only where it is missing: "pages" becomes "pages/" and "pages/" stays
  // as it is. The first pair is spelled out to give the list its type; the others can then be
  // plain braces.
  for (auto [in, out] : {std::pair{"pages", "pages/"}, {"pages/", "pages/"}, {"", "/"}}) {
    e.SetIncludePath(in);
    e.SetPluginPath(in);
    EXPECT_EQ(e.IncludePath(), out);
    EXPECT_EQ(e.PluginPath(), out);
  }
}

TEST(EngineObject, SettingTextMarksNotCompiled) {
  TWebScript e;
  TTreeBuilder b(e);
  e.SetText("x := 1");
  e.SetCompiledTree(b.Call("SCRIPT"));
  EXPECT_TRUE(e.Compiled());
  // The text is the same as before, yet the compiled state is dropped: the call counts, not a
  // difference in the text.
  e.SetText("x := 1");
  EXPECT_FALSE(e.Compiled());
  EXPECT_EQ(e.ModuleName(), "*MainModule*");
}

TEST(EngineObject, OwnedByAComponent) {
  TComponent* owner = Create<TComponent>(nullptr);
  // The owner frees the engine, so Free(owner) is the only release here and e must not be used
  // after it.
  TWebScript* e = Create<TWebScript>(owner);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_NE(e->FindFunction("SEND"), nullptr);
  Free(owner);
}

struct TLiteralCase {
  TValue Value;
  std::string Text;
};

TEST(TreePrinter, Literals) {
  // A quote inside a text is doubled, and control characters leave the quotes as # and their
  // decimal code: "D\r\n" gives 'D'#13#10, and a text of control characters alone has no quotes.
  for (const TLiteralCase& c : std::vector<TLiteralCase>{{TValue("it's"), "'it''s'"},
                                                          {TValue("D\r\n"), "'D'#13#10"},
                                                          {TValue("\r\n"), "#13#10"},
                                                          {TValue("a\tb"), "'a'#9'b'"},
                                                          {TValue(""), "''"},
                                                          {TValue(-3), "-3"},
                                                          {TValue(2.5), "2.5"},
                                                          {TValue(true), "TRUE"},
                                                          {TValue(false), "FALSE"}}) {
    EXPECT_EQ(PrintLiteral(c.Value), c.Text);
  }
}

TEST(TreePrinter, Tree) {
  TWebScript e;
  TTreeBuilder b(e);
  // Names come out in upper case whichever way they were written, an element shows its indexes in
  // brackets, and a call without arguments keeps its empty parentheses.
  auto tree = b.Call("SCRIPT", b.Call("SEND", b.Const("A")),
                     b.Call("IF", b.Var("x"), b.Call("SEND", b.Const("B")), b.Call("SEND", b.Const("C"))),
                     b.Call("Script"), b.Call("SEND", b.Const("D\r\n")),
                     b.Call("SET", b.Elem("A", b.Const(1), b.Var("J")), b.Call("~", b.Const(2))));
  EXPECT_EQ(PrintTree(*tree),
            "SCRIPT(SEND('A'), IF(X, SEND('B'), SEND('C')), SCRIPT(), SEND('D'#13#10), SET(A[1, J], ~(2)))");
}

}  // namespace
}  // namespace tarvel::testing
