// TRVTags through its exported entry point: the tag vocabulary, variables
// that live as long as the module instance, and the error page.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

#include "rtl/date_time.h"
#include "tags_fixture.h"
#include "unreadable_file.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Page is the expected text without the line break that Page() takes off. PrintTo makes a failure
// show the template.
struct TagCase {
  std::string Template;
  std::string Page;
  friend void PrintTo(const TagCase& c, std::ostream* os) { *os << c.Template; }
};

using tags_extension = TagsLibraryTest;

// WithParamInterface adds only the parameter; TestWithParam would bring a second ::testing::Test
// base beside the one of TagsLibraryTest.
class tags_extension_page : public TagsLibraryTest, public ::testing::WithParamInterface<TagCase> {};

// SetUp loads the library anew for each case, so a variable set in one case is unknown in the
// next.
TEST_P(tags_extension_page, ReplacesTags) { EXPECT_EQ(Page(GetParam().Template), GetParam().Page); }

// Each held variable makes one pass, in list order, that replaces its name after a colon by its
// value. With b=:a before a=1, (:b) becomes (:a) in the pass of b and (1) in the pass of a; in the
// opposite order the pass of a finds nothing and (:a) remains. Likewise x:ab meets a before ab and
// becomes x1b. Text put in is not scanned again in the same pass, so r=:r! ends after one round.
INSTANTIATE_TEST_SUITE_P(
    tags_variables, tags_extension_page,
    ::testing::Values(
        TagCase{"<#NEWVAR NAME=a VALUE=1><#GETVAR NAME=a>", "1"},
        TagCase{"<#NEWVAR NAME=a VALUE=1><#NEWVAR NAME=a VALUE=2><#GETVAR NAME=A>", "1"},
        TagCase{"<#NEWVAR NAME=a VALUE=1><#a>|<#nosuch>|<#A>", "1||1"},
        TagCase{"<#NEWVAR NAME=a><#NEWVAR VALUE=1><#GETVAR NAME=a><#GETVAR>", ""},
        TagCase{"<#SET a=1 b=2><#GETVAR NAME=b><#a>", "21"},
        TagCase{"<#SET IF=x><#IF anything><#if>", ""},
        // A line without "=" is never found, not even by the empty name.
        TagCase{"<#SET lonely><#GETVAR NAME=lonely><#lonely>", ""},
        // Colon substitution, pass by pass in list order.
        TagCase{"<#SET n=x x=5><#GETVAR NAME=:n>", "5"},
        TagCase{"<#SET a=1 ab=2 x1b=found><#GETVAR NAME=x:ab>", "found"},
        TagCase{"<#SET n=x x=5><#GETVAR NAME=:N>", "5"},
        TagCase{"<#SET b=:a a=1><#NEWVAR NAME=c VALUE=(:b)><#c>", "(1)"},
        TagCase{"<#SET a=1 b=:a><#NEWVAR NAME=c VALUE=(:b)><#c>", "(:a)"},
        TagCase{"<#SET r=:r!><#UpperCase VALUE=:r>", ":R!"},
        // A line that is already held is not added again, so it gets no
        // second pass either.
        TagCase{"<#SET a=1 b=:a a=1><#UpperCase VALUE=:b>", ":A"},
        // A line without "=" has the empty name: its pass eats every ":".
        TagCase{"<#SET x=1 lonely><#UpperCase VALUE=a:b:x>", "AB1"},
        // Hash substitution.
        TagCase{"<#SET p=NAME=x x=5><#GETVAR #p#>", "5"},
        // Only an entry that begins with "#" is rewritten; one without "="
        // takes the looked-up text whole.
        TagCase{"<#SET v=VALUE=7><#SQR #v#>|<#SQR VALUE=#v#>", "49|0"},
        TagCase{"<#SET v=7><#SQR #v#>|<#SQR #nosuch# VALUE=3>", "0|9"},
        TagCase{"<#SET v=7><#GETVAR NAME=#nosuch#>", ""},
        // Case conversion touches ASCII letters only.
        TagCase{"<#UpperCase VALUE=abc>", "ABC"},
        TagCase{"<#uppercase VALUE=a\xC3\xA4z-1>", "A\xC3\xA4Z-1"},
        TagCase{"<#LowerCase VALUE=\"A B\xC3\x84\">", "a b\xC3\x84"},
        // Pages without tags come back as they were, plus CR LF.
        TagCase{"plain\ntext", "plain\ntext"},
        TagCase{"", ""},
        TagCase{"a < b <<#DATE> <#>", "a <b <<#DATE> "}));

// VALUE is read as a whole number of 32 bits, and what cannot be read so counts as 0: 2.5 gives 0,
// and COS of an empty value gives 1. Hexadecimal digits may fill all 32 bits, so $FFFFFFFF is -1
// and its square 1, while decimal 2147483648 is out of range. Results have up to 15 significant
// digits without closing zeros: the root of 2 rounds to 1.41421356237310 and prints as
// 1.4142135623731.
INSTANTIATE_TEST_SUITE_P(
    tags_arithmetic, tags_extension_page,
    ::testing::Values(
        TagCase{"<#SQRT VALUE=2>", "1.4142135623731"},
        TagCase{"<#RadToDeg VALUE=1>", "57.2957795130823"},
        TagCase{"<#degtorad VALUE=180>", "3.14159265358979"},
        TagCase{"<#DegToRad VALUE=1>", "0.0174532925199433"},
        TagCase{"<#SQR VALUE=12>", "144"},
        TagCase{"<#SIN VALUE=abc>|<#SIN>|<#Ceil VALUE=2.5>|<#COS VALUE=>", "0|0|0|1"},
        TagCase{"<#ArcTanH VALUE=1>|<#ArcTanH VALUE=-3>|<#ArcTanH VALUE=0>", "1.1E4932|-1.1E4932|0"},
        TagCase{"<#ArcCosH VALUE=0>|<#ArcCosH VALUE=1>|<#ArcCosH VALUE=2>", "0|0|1.31695789692482"},
        TagCase{"<#ArcCosH VALUE=2147483647>", "22.1807097774526"},
        TagCase{"<#SIN VALUE=1>|<#SIN VALUE=355>", "0.841470984807897|-3.01443533594884E-5"},
        TagCase{"<#SIN VALUE=-2147483648>", "0.971310175792939"},
        TagCase{"<#COS VALUE=0>|<#TAN VALUE=1>|<#COTAN VALUE=1>", "1|1.5574077246549|0.642092615934331"},
        TagCase{"<#ARCCOS VALUE=0>|<#ARCCOS VALUE=-1>|<#ARCCOS VALUE=1>",
                "1.5707963267949|3.14159265358979|0"},
        TagCase{"<#ARCSIN VALUE=1>|<#ARCSIN VALUE=-1>", "1.5707963267949|-1.5707963267949"},
        TagCase{"<#GradToRad VALUE=200>|<#RadToGrad VALUE=1>", "3.14159265358979|63.6619772367581"},
        TagCase{"<#CycleToRad VALUE=1>|<#RadToCycle VALUE=1>", "6.28318530717959|0.159154943091895"},
        TagCase{"<#CosH VALUE=1>|<#SinH VALUE=1>|<#SinH VALUE=-3>",
                "1.54308063481524|1.1752011936438|-10.0178749274099"},
        TagCase{"<#TanH VALUE=1>|<#TanH VALUE=6000>|<#TanH VALUE=-6000>", "0.761594155955765|1|-1"},
        TagCase{"<#LnXP1 VALUE=1>|<#Log10 VALUE=1000>|<#Log2 VALUE=3>",
                "0.693147180559945|3|1.58496250072116"},
        TagCase{"<#Log10 VALUE=2147483647>", "9.33192986538118"},
        TagCase{"<#Ceil VALUE=7>|<#Floor VALUE=-3>", "7|-3"},
        // Reading VALUE as a whole number.
        TagCase{"<#SQR VALUE=$10>|<#SQR VALUE=0x10>|<#SQR VALUE=\" 3\">|<#SQR VALUE=%2B4>",
                "256|256|9|16"},
        TagCase{"<#SQR VALUE=x10>|<#SQR VALUE=X1f>|<#SQR VALUE=-7>", "256|961|49"},
        TagCase{"<#SQR VALUE=$FFFFFFFF>|<#SQR VALUE=2147483648>|<#SQR VALUE=\"3 \">", "1|0|0"},
        TagCase{"<#SQR VALUE=-$10>|<#SQR VALUE=%2B0x10>|<#SQR VALUE=$>|<#SQR VALUE=$100000000>",
                "0|0|0|0"},
        // Squares that leave 32 bits are not wrapped around.
        TagCase{"<#SQR VALUE=65536>|<#SQR VALUE=-46341>", "4294967296|2147488281"},
        TagCase{"<#SQR VALUE=-2147483648>", "4.61168601842739E18"},
        // Outside the domain or range: special values, no failure.
        TagCase{"<#SQRT VALUE=-4>|<#ARCCOS VALUE=2>|<#ARCSIN VALUE=-2>", "NAN|NAN|NAN"},
        TagCase{"<#Log10 VALUE=0>|<#Log2 VALUE=-1>|<#LnXP1 VALUE=-1>|<#LnXP1 VALUE=-2>",
                "-INF|NAN|-INF|NAN"},
        TagCase{"<#COTAN VALUE=0>|<#CosH VALUE=12000>|<#SinH VALUE=-12000>", "INF|INF|-INF"}));

TEST_F(tags_extension, VariablesLastAsLongAsTheInstance) {
  EXPECT_EQ(Page("<#NEWVAR NAME=a VALUE=1>"), "");
  EXPECT_EQ(Page("<#NEWVAR NAME=a VALUE=2><#GETVAR NAME=a>"), "1");
  // A parameter is expanded before it is stored: a is already held, so b gets 1. In a single SET
  // a=1 b=:a on an empty list, b keeps the text :a, because values are not expanded when read.
  EXPECT_EQ(Page("<#SET b=:a><#b>"), "1");
  Load();  // a new library: its first instance starts empty
  EXPECT_EQ(Page("<#GETVAR NAME=a>"), "");
}

// Uses Serve because Page() removes the line break under test. It is added even where the text
// already ends in one.
TEST_F(tags_extension, PageEndsWithOneMoreLineBreak) {
  EXPECT_EQ(Serve("a\r\n").Body, "a\r\n\r\n");
  EXPECT_EQ(Serve("<#X>").Body, "\r\n");
}

TEST_F(tags_extension, DayNamesFromRegionalSettings) {
  EXPECT_EQ(Page("<#DAY DATE=2024-03-15>|<#day DATE=1899-12-30>"), "Friday|Saturday");
  // The library stays loaded while the settings change, so the new names appear only if the tag
  // reads the settings when it runs. TearDown puts the saved ones back.
  TFormatSettings s = FormatSettings();
  const char* names[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch",
                          "Donnerstag", "Freitag", "Samstag"};
  // Sunday comes first, as DayOfWeek gives 1 for Sunday; hence the - 1 where today's name is
  // looked up below.
  for (int i = 0; i < 7; ++i) s.LongDayNames[i] = names[i];
  s.ShortDateFormat = "dd.mm.yyyy";
  s.DateSeparator = '.';
  SetFormatSettings(s);
  EXPECT_EQ(Page("<#DAY DATE=17.03.2024>"), "Sonntag");
  EXPECT_EQ(Page("<#DAY>"), names[DayOfWeek(Date()) - 1]);
}

// True for a time written hh:nn:ss.
bool IsClock(const std::string& s) {
  // The size is tested first, so that positions 2 and 5 exist. Only the form counts, not the
  // ranges.
  return s.size() == 8 && s[2] == ':' && s[5] == ':' &&
         std::all_of(s.begin(), s.end(), [](char c) { return c == ':' || std::isdigit(c); });
}

TEST_F(tags_extension, DateAndTimeTags) {
  // Formats: yyyy-mm-dd and hh:nn:ss. Either side of a midnight is fine.
  std::string before = DateToStr(Date());
  TStringList parts;
  // The comma text splits at commas and at the space inside NOW: parts 0 and 1 are dates, 2 is a
  // time, and NOW fills 3 with its date and 4 with its time.
  parts.SetCommaText(Page("<#DATE>,<#date>,<#TIME>,<#NOW>"));
  std::string after = DateToStr(Date());
  ASSERT_EQ(parts.Count(), 5) << parts.CommaText();  // the space in NOW splits too
  for (int i : {0, 1, 3}) EXPECT_TRUE(parts[i] == before || parts[i] == after) << parts[i];
  EXPECT_TRUE(IsClock(parts[2])) << parts[2];
  EXPECT_TRUE(IsClock(parts[4])) << parts[4];
}

TEST_F(tags_extension, ErrorsGiveErrorPageAndInstanceStaysUsable) {
  // A line may hold 4095 bytes with its line feed. 4095 b's plus LF make 4096, and so do 4094 b's
  // plus the CR LF added to the page. The first case stores x before its DAY tag fails, which the
  // check after the loop relies on.
  const std::pair<std::string, std::string> cases[] = {
      {"<#NEWVAR NAME=x VALUE=1><#DAY DATE=notadate>", "'notadate' is not a valid date"},
      {"<#DAY DATE=2024-02-30>", "'2024-02-30' is not a valid date"},
      {"<#X V=%zz>", "'$zz' is not a valid integer value"},
      {"a\n" + std::string(4095, 'b') + "\n", "Line too long on line 2"},
      {std::string(4094, 'b'), "Line too long on line 1"},  // the added CR is counted
  };
  for (const auto& [tpl, message] : cases) {
    Log.clear();
    TServed r = Serve(tpl);
    EXPECT_EQ(r.Status, 500) << message;
    EXPECT_EQ(r.Body, "Error while server module executed");
    // The reason goes to the log alone, while the body is a fixed text. 7 is the level, joined on
    // by the fixture's OnLog.
    EXPECT_EQ(Log, std::vector<std::string>{message + "@7"});
  }
  // Tags before the failing one ran on the same instance.
  EXPECT_EQ(Page("<#x>"), "1");
}

class tags_include : public TagsLibraryTest {
protected:
  void SetUp() override {
    TagsLibraryTest::SetUp();
    Dir = fs::temp_directory_path() / ("tags_include_" + std::to_string(getpid()));
    fs::create_directories(Dir / "folder");
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so the library is unloaded and the settings
    // are restored even if the folder stays.
    std::error_code ec;
    fs::remove_all(Dir, ec);
    TagsLibraryTest::TearDown();
  }
  std::string Write(const std::string& Name, const std::string& Text) {
    // The temporary stream is closed when this statement ends, so the file is complete before a
    // request reads it.
    std::ofstream(Dir / Name, std::ios::binary) << Text;
    return (Dir / Name).string();
  }
  fs::path Dir;
};

TEST_F(tags_include, LinesEndInCrLfAndTagsStayText) {
  std::string lf = Write("lf.txt", "one\ntwo <#DATE>\n");
  std::string cr = Write("cr.txt", "a\rb\r\nc\n\nd");
  // Without the length 6 the string would end at its NUL. The include ends there too: y gets a
  // line break and z is left out.
  std::string nul = Write("nul.txt", std::string("x\ny\0z\n", 6));
  Write("empty.txt", "");
  EXPECT_EQ(Page("[<#INCLUDE NAME=" + lf + ">]"), "[one\r\ntwo <#DATE>\r\n]");
  // LF, CR and CR LF each end a line: the file gives a, b, c, an empty line and d, and d gets a CR
  // LF of its own.
  EXPECT_EQ(Page("[<#include NAME=\"" + cr + "\">]"), "[a\r\nb\r\nc\r\n\r\nd\r\n]");
  EXPECT_EQ(Page("[<#INCLUDE NAME=" + nul + ">]"), "[x\r\ny\r\n]");
  EXPECT_EQ(Page("[<#INCLUDE NAME=" + (Dir / "empty.txt").string() + ">]"), "[]");
}

// Page() also expects status 200, so these are ordinary pages with nothing in the tag's place,
// unlike the unreadable file below.
TEST_F(tags_include, MissingFolderOrNoNameGivesEmptyText) {
  EXPECT_EQ(Page("[<#INCLUDE NAME=missing.txt>]"), "[]");
  EXPECT_EQ(Page("[<#INCLUDE NAME=" + (Dir / "folder").string() + ">]"), "[]");
  EXPECT_EQ(Page("[<#INCLUDE>]"), "[]");
}

TEST_F(tags_include, RelativeToCurrentFolderAndNameFromVariable) {
  Write("rel.txt", "relative");
  fs::path saved = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the result is
  // compared.
  fs::current_path(Dir);
  std::string page = Page("<#SET f=rel.txt><#INCLUDE NAME=:f>|<#INCLUDE NAME=./folder/../rel.txt>");
  fs::current_path(saved);
  EXPECT_EQ(page, "relative\r\n|relative\r\n");
}

TEST_F(tags_include, UnreadableFileGivesErrorPage) {
  std::optional<std::string> name = UnreadableFile(Write("locked.txt", "secret"));
  if (!name) GTEST_SKIP() << "no file here that this user cannot read";
  TServed r = Serve("<#INCLUDE NAME=" + *name + ">");
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body, "Error while server module executed");
  EXPECT_EQ(Log, std::vector<std::string>{"Cannot open file " + *name + "@7"});
}

// The demo site's template page, served from the site's folder as the demo
// server runs it.
TEST_F(tags_extension, DemoPageRenders) {
  fs::path site = fs::path(TARVEL_TAGS_SOURCE_DIR) / "examples/site";
  std::ifstream in(site / "htdocs/tags.tpl", std::ios::binary);
  // The braces matter: with parentheses this line would declare a function.
  std::string tpl{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::path saved = fs::current_path();
  fs::current_path(site);
  std::string page = Page(tpl);
  fs::current_path(saved);
  for (const char* part : {"<title>Template tags - Tarvel</title>", "<td>Hello, world</td>",
                           "<td>VISITOR</td>", "<td>1.4142135623731</td>", "<td>3.14159265358979</td>",
                           "<td>1.1E4932</td>", "Tarvel demo site", "<#DATE> stays as it is"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // The first tag opening left in the page must be the one shown as text; a tag left unreplaced
  // before it would be found earlier and differ.
  EXPECT_EQ(page.find("<#", 0), page.find("<#DATE> stays")) << "a tag was left in the page";
}

}  // namespace
}  // namespace tarvel
