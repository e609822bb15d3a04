// The page producer on its own: how templates are taken apart into text and
// tags, how parameters are split and decoded, and where it fails.
#include "extensions/tags/page_producer.h"

#include <gtest/gtest.h>

#include "extensions/tags/template_reader.h"
#include "rtl/exception.h"

namespace tarvel {
namespace {

// Produces Template with a handler that replaces each tag by "[name]" and
// records each call as "(name)[param][param]...".
struct Recorder {
  std::string Calls;
  std::string Produce(std::string_view Template) {
    TPageProducer producer(nullptr);
    producer.OnHTMLTag = [this](const std::string& TagString, TStrings& TagParams,
                                std::string& ReplaceText) {
      Calls += "(" + TagString + ")";
      for (int i = 0; i < TagParams.Count(); ++i) Calls += "[" + TagParams[i] + "]";
      ReplaceText = "[" + TagString + "]";
    };
    return producer.Produce(Template);
  }
};

struct ProducerCase {
  std::string Template;
  std::string Output;
  std::string Calls;
  friend void PrintTo(const ProducerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Template); }
};

class tags_producer : public ::testing::TestWithParam<ProducerCase> {};

TEST_P(tags_producer, ProducesPageAndCallsHandlerPerTag) {
  Recorder r;
  EXPECT_EQ(r.Produce(GetParam().Template), GetParam().Output);
  EXPECT_EQ(r.Calls, GetParam().Calls);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    tags_cases, tags_producer,
    ::testing::Values(
        // Spacing around "<", "#" and the name.
        ProducerCase{"<#DATE>", "[DATE]", "(DATE)"},
        ProducerCase{"< #DATE>", "[DATE]", "(DATE)"},
        ProducerCase{"<# DATE >", "[DATE]", "(DATE)"},
        ProducerCase{"<#DATE >", "[DATE]", "(DATE)"},
        ProducerCase{"<\t#\r\n DATE\n>", "[DATE]", "(DATE)"},
        // Text is copied byte for byte, blanks after a tag included.
        ProducerCase{"a <#X>  \r\n b\tc", "a [X]  \r\n b\tc", "(X)"},
        ProducerCase{"", "", ""},
        ProducerCase{" \n\t", " \n\t", ""},
        // A "<" that begins no tag loses the blanks after it.
        ProducerCase{"if a < b", "if a <b", ""},
        ProducerCase{"x <\ny", "x <y", ""},
        ProducerCase{"x<", "x<", ""},
        ProducerCase{"x< \n", "x<", ""},
        ProducerCase{"<p>", "<p>", ""},
        // The token after a "<" is never examined again.
        ProducerCase{"<<#DATE>", "<<#DATE>", ""},
        ProducerCase{"< <#DATE>", "<<#DATE>", ""},
        ProducerCase{"<<<#D>", "<<[D]", "(D)"},
        // Names: a name token, or else the single character after "#".
        ProducerCase{"<#>", "[>]", "(>)"},
        ProducerCase{"<#>x>", "[>]x>", "(>)"},
        ProducerCase{"<#123>", "[1]", "(1)[23]"},
        ProducerCase{"<#1x>", "[1]", "(1)[x]"},
        ProducerCase{"<#_a1b c>", "[_a1b]", "(_a1b)[c]"},
        ProducerCase{"<#Date9.x>", "[Date9]", "(Date9)[.x]"},
        ProducerCase{"<#\xC3\xA9t\xC3\xA9>", "[\xC3]", "(\xC3)[\xA9t\xC3\xA9]"},
        // The first ">" ends a tag; an unclosed tag takes the rest.
        ProducerCase{"a<#X b=1\nc", "a[X]", "(X)[b=1][c]"},
        ProducerCase{"<#A x=<#B>>", "[A]>", "(A)[x=<#B]"},
        ProducerCase{"<#X N=\"a>b\">", "[X]b\">", "(X)[N=a]"},
        ProducerCase{"<#X>a<#Y>", "[X]a[Y]", "(X)(Y)"},
        // The end of the template: a trailing "<#", a NUL.
        ProducerCase{"text<#", "text[]", "()"},
        ProducerCase{"text<# \r\n", "text[]", "()"},
        ProducerCase{"ab\0<#X>"s, "ab", ""},
        ProducerCase{"<#X a=1\0b>"s, "[X]", "(X)[a=1]"},
        // Fields: separated by spaces and line breaks, grouped by quotes.
        ProducerCase{"<#X NAME=\"a b\">", "[X]", "(X)[NAME=a b]"},
        ProducerCase{"<#X NAME='a b'>", "[X]", "(X)[NAME=a][b]"},
        ProducerCase{"<#X a=1\tb=2>", "[X]", "(X)[a=1\tb=2]"},
        ProducerCase{"<#X\t a=1 \t>", "[X]", "(X)[a=1]"},
        ProducerCase{"<#X a=1\r\n\n  b=2>", "[X]", "(X)[a=1][b=2]"},
        ProducerCase{"<#X \"ab\"cd>", "[X]", "(X)[ab][cd]"},
        ProducerCase{"<#X N=\"a b\"c V=1>", "[X]", "(X)[N=a b][V=1]"},
        ProducerCase{"<#X N=\"a\nb\">", "[X]", "(X)[N=a\nb]"},
        ProducerCase{"<#X N=\"a b>", "[X]", "(X)[N=a b]"},
        ProducerCase{"<#X \"a b>", "[X]", "(X)[a b]"},
        ProducerCase{"<#X \"\" c>", "[X]", "(X)[c]"},
        ProducerCase{"<#X '' \"'\">", "[X]", "(X)[][]"},
        ProducerCase{"<#X NAME=\"two words\" VALUE=a+b%3E1 'x y'>", "[X]",
                     "(X)[NAME=two words][VALUE=a b>1][x][y]"},
        // Decoding: "+", "%%" and "%hh"; quotes and apostrophes go last.
        ProducerCase{"<#X V=%2B%%%41%3e%22q%27>", "[X]", "(X)[V=+%A>q]"},
        ProducerCase{"<#X V=%%41>", "[X]", "(X)[V=%41]"},
        ProducerCase{"<#X V=%20a+b>", "[X]", "(X)[V= a b]"}));

struct FailureCase {
  std::string Template;
  std::string Message;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Message; }
};

class tags_producer_failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(tags_producer_failure, FailsWholePage) {
  Recorder r;
  try {
    r.Produce(GetParam().Template);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    tags_cases, tags_producer_failure,
    ::testing::Values(
        FailureCase{"<#X V=%zz>", "'$zz' is not a valid integer value"},
        FailureCase{"<#X V=%4g1>", "'$4g' is not a valid integer value"},
        // A "%" near the end of its field fails like any bad escape.
        FailureCase{"<#X V=%4 W=1>", "'$4' is not a valid integer value"},
        FailureCase{"<#X V=%>", "'$' is not a valid integer value"},
        FailureCase{"<#X \"a%\">", "'$' is not a valid integer value"},
        FailureCase{"<#X V=a%\">", "'$\"' is not a valid integer value"},
        FailureCase{"a\n" + std::string(4095, 'b') + "\nc", "Line too long on line 2"},
        FailureCase{std::string(4094, 'b') + "\r\n", "Line too long on line 1"},
        // The line is found however many windows came before it.
        FailureCase{std::string(3000, '\n') + std::string(5000, 'x') + "\n",
                    "Line too long on line 3001"},
        // A tag's parameter text reads on into the long line.
        FailureCase{"<#X a=1\n" + std::string(4095, 'b') + "\n>", "Line too long on line 2"}));

TEST(tags_producer_window, LongestLineFitsWindow) {
  std::string line(4094, 'b');
  Recorder r;
  EXPECT_EQ(r.Produce(line + "\n<#X>\n" + line + "\n"), line + "\n[X]\n" + line + "\n");
  EXPECT_EQ(r.Produce(std::string(4093, 'c') + "\r\n<#Y>"), std::string(4093, 'c') + "\r\n[Y]");
  EXPECT_EQ(r.Calls, "(X)(Y)");
}

TEST(tags_producer_window, LastLineWithoutLineFeedMayFillWindow) {
  Recorder r;
  EXPECT_EQ(r.Produce("a\n" + std::string(4095, 'b')), "a\n" + std::string(4095, 'b'));
  EXPECT_THROW(r.Produce("a\n" + std::string(4096, 'b')), EParserError);
}

TEST(tags_producer_window, NulEndsTemplateBeforeLongLine) {
  Recorder r;
  EXPECT_EQ(r.Produce("x\0"s + std::string(5000, 'a')), "x");
}

TEST(tags_producer_window, TagParametersRunAcrossWindows) {
  // The first window ends after line 1, in the middle of the tag.
  std::string line1 = std::string(4000, 'a') + "<#X p=1\n";
  std::string line2 = "q=" + std::string(200, 'z') + "> end\n";
  Recorder r;
  EXPECT_EQ(r.Produce(line1 + line2), std::string(4000, 'a') + "[X] end\n");
  EXPECT_EQ(r.Calls, "(X)[p=1][q=" + std::string(200, 'z') + "]");
}

TEST(tags_producer_window, ManyWindowsKeepEveryTagInOrder) {
  std::string page, expected, calls;
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(i);
    page += "line " + n + " <#T" + n + " v=" + n + ">\n";
    expected += "line " + n + " [T" + n + "]\n";
    calls += "(T" + n + ")[v=" + n + "]";
  }
  Recorder r;
  EXPECT_EQ(r.Produce(page), expected);
  EXPECT_EQ(r.Calls, calls);
}

TEST(tags_producer_handler, LaterTagsSeeEarlierCallsAndReplacementIsNotRescanned) {
  TPageProducer producer(nullptr);
  int count = 0;
  producer.OnHTMLTag = [&](const std::string& TagString, TStrings&, std::string& ReplaceText) {
    ReplaceText = TagString == "N" ? std::to_string(++count) : "<#N>";
  };
  EXPECT_EQ(producer.Produce("<#N>,<#N>,<#R>,<#N>"), "1,2,<#N>,3");
}

TEST(tags_producer_handler, EmptyReplacementRemovesTag) {
  TPageProducer producer(nullptr);
  producer.OnHTMLTag = [](const std::string&, TStrings&, std::string&) {};
  EXPECT_EQ(producer.Produce("a<#X y=1>b< #Z>c"), "abc");
  producer.OnHTMLTag = nullptr;
  EXPECT_EQ(producer.Produce("a<#X>b"), "ab");
}

TEST(tags_producer_handler, HandlerErrorEndsPage) {
  TPageProducer producer(nullptr);
  int calls = 0;
  producer.OnHTMLTag = [&](const std::string& TagString, TStrings&, std::string&) {
    ++calls;
    if (TagString == "BAD") throw Exception("bad tag");
  };
  EXPECT_THROW(producer.Produce("<#A><#BAD><#C>"), Exception);
  EXPECT_EQ(calls, 2);
}

TEST(tags_producer_handler, ParamsMayBeRewrittenAndAreFreshPerTag) {
  TPageProducer producer(nullptr);
  std::string seen;
  producer.OnHTMLTag = [&](const std::string&, TStrings& TagParams, std::string& ReplaceText) {
    seen += std::to_string(TagParams.Count());
    TagParams.Add("extra=1");
    ReplaceText = TagParams.Values("a") + TagParams.Values("EXTRA");
  };
  EXPECT_EQ(producer.Produce("<#X a=1><#Y>"), "111");
  EXPECT_EQ(seen, "10");
}

}  // namespace
}  // namespace tarvel
