/*
 * Checks the calls through which a parser reads tokens: one current token, loaded on demand, and
 * one more that can be looked at beyond it. Peek and HasToken load the current token and keep it,
 * Accept discards it when its kind matches, and Skip discards it without a test. Errors go into
 * the message list and also come out as an exception.
 */
#include <gtest/gtest.h>

#include "script/engine/script_errors.h"
#include "script/engine/tokenizer.h"

namespace tarvel {
namespace {

class ParserInterface : public ::testing::Test {
protected:
  TTokenizer& Reader(std::string_view text) {
    reader_ = std::make_unique<TTokenizer>(text, "*MainModule*", msgs_, tmNormal);
    return *reader_;
  }
  TMsgs msgs_;
  // Declared after msgs_, so the tokenizer is destroyed before the list it reports into.
  std::unique_ptr<TTokenizer> reader_;
};

TEST_F(ParserInterface, PeekLoadsAndNotesThePosition) {
  TTokenizer& t = Reader("x := 1");
  EXPECT_EQ(t.Current(), nullptr);
  EXPECT_FALSE(t.Peek(TTokenKind::Assign));
  ASSERT_NE(t.Current(), nullptr);
  EXPECT_EQ(t.Current()->Text, "X");
  EXPECT_EQ(t.LastPos().Column, 1);
  EXPECT_TRUE(t.Peek(TTokenKind::Name)) << "a failed Peek keeps the token";
}

TEST_F(ParserInterface, AcceptDiscardsOnlyOnSuccess) {
  TTokenizer& t = Reader("x := 1");
  EXPECT_FALSE(t.Accept(TTokenKind::Assign));
  EXPECT_TRUE(t.Accept(TTokenKind::Name));
  EXPECT_EQ(t.Current(), nullptr);
  EXPECT_TRUE(t.Accept(TTokenKind::Assign));
  // In "x := 1" the tokens start at columns 1, 3 and 6.
  EXPECT_EQ(t.LastPos().Column, 3);
  EXPECT_TRUE(t.Accept(TTokenKind::IntegerConst));
  EXPECT_FALSE(t.HasToken());
  EXPECT_FALSE(t.Peek(TTokenKind::Name));
  EXPECT_EQ(t.LastPos().Column, 6) << "no token: LastPos stays";
}

TEST_F(ParserInterface, PeekNextLooksAtTheUpcomingTokenWhenNoneIsLoaded) {
  TTokenizer& t = Reader("a b c");
  EXPECT_TRUE(t.PeekNext(TTokenKind::Name));
  EXPECT_EQ(t.Current(), nullptr) << "PeekNext loads no current token";
  ASSERT_TRUE(t.HasToken());
  EXPECT_EQ(t.Current()->Text, "A") << "the look-ahead token becomes current";
}

TEST_F(ParserInterface, PeekNextLooksPastTheCurrentToken) {
  TTokenizer& t = Reader("x := 1");
  ASSERT_TRUE(t.HasToken());
  EXPECT_TRUE(t.PeekNext(TTokenKind::Assign));
  EXPECT_EQ(t.Current()->Text, "X") << "the current token is untouched";
  EXPECT_TRUE(t.PeekNext(TTokenKind::Assign)) << "a second PeekNext reads nothing more";
  t.Skip();
  EXPECT_TRUE(t.Accept(TTokenKind::Assign));
  EXPECT_TRUE(t.Accept(TTokenKind::IntegerConst));
  EXPECT_FALSE(t.PeekNext(TTokenKind::Name)) << "no token left to look at";
}

TEST_F(ParserInterface, TheCompilerMayRelabelTheCurrentToken) {
  TTokenizer& t = Reader("x y");
  ASSERT_TRUE(t.HasToken());
  // Accept compares the kind stored in the token, so the changed Kind decides; the next token is
  // read as usual.
  t.Current()->Kind = TTokenKind::Separator;
  EXPECT_TRUE(t.Accept(TTokenKind::Separator));
  EXPECT_TRUE(t.Accept(TTokenKind::Name));
}

TEST_F(ParserInterface, LexicalErrorsTravelAsEScriptError) {
  TTokenizer& t = Reader("x ?");
  EXPECT_TRUE(t.Accept(TTokenKind::Name));
  // The error comes only when the "?" is loaded, so the name before it was still accepted.
  EXPECT_THROW(t.HasToken(), EScriptError);
  EXPECT_TRUE(msgs_.HasErrors());
}

}  // namespace
}  // namespace tarvel
