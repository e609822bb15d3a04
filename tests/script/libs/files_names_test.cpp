// File names: taking them apart, resolving them, testing files, dates and
// attributes.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>

#include "script/libs/file_names.h"
#include "tests/script/libs/files_fixture.h"

namespace tarvel::testing {
namespace {

TEST(FileNames, ExtractFunctions) {
  TLibScript s;
  const TCase cases[] = {
      {"extractfileext('C:\\dir.x\\file')", ""},
      {"extractfileext('a.tar.gz')", ".gz"},
      {"extractfileext('/srv/a.b/c')", ""},
      {"extractfiledir('C:\\')", "C:\\"},
      {"extractfiledir('C:\\a\\b')", "C:\\a"},
      {"extractfiledir('/')", "/"},
      {"extractfiledir('/usr/lib/x')", "/usr/lib"},
      {"extractfiledir('file')", ""},
      {"extractfilename('C:\\a\\b.txt')", "b.txt"},
      {"extractfilename('/usr/lib/x.so')", "x.so"},
      {"extractfilename('C:b.txt')", "b.txt"},
      {"extractfilename('plain')", "plain"},
      {"extractfilepath('C:\\a\\b.txt')", "C:\\a\\"},
      {"extractfilepath('plain')", ""},
      {"extractfiledrive('C:\\a')", "C:"},
      {"extractfiledrive('\\\\server\\share\\dir\\f')", "\\\\server\\share"},
      {"extractfiledrive('\\\\server\\share')", "\\\\server\\share"},
      {"extractfiledrive('/usr/x')", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(s.Eval(c.Script), c.Expected) << c.Script;
}

// A name holding ".." followed by either slash keeps only what comes after its last separator,
// with the colon counted as one: x/..\c:y becomes y. This applies even where the path would not
// leave the folder, as with a/../b.txt.
TEST(FileNames, ClimbingNamesAreCutToTheirLastComponent) {
  const TCase cases[] = {
      {"..\\..\\secret.txt", "/inc/secret.txt"},
      {"../../secret.txt", "/inc/secret.txt"},
      {"../../etc/passwd", "/inc/passwd"},
      {"a/../b.txt", "/inc/b.txt"},
      {"x/..\\c:y", "/inc/y"},
      {"sub/file.txt", "/inc/sub/file.txt"},
      {"x..y/z", "/inc/x..y/z"},  // ".." not followed by a slash
      {"..", "/inc/.."},
  };
  for (const TCase& c : cases) EXPECT_EQ(ResolveFileName(c.Script, "/inc/"), c.Expected) << c.Script;
  EXPECT_EQ(ResolveFileName("/etc/hosts", ""), "/etc/hosts");  // no include path: any full path
}

class FilesInfo : public FilesFixture {};

TEST_F(FilesInfo, ExistenceUnderTheIncludePath) {
  Folder.Write("secret.txt", "s");
  std::filesystem::create_directory(Folder.Path("dir"));
  // Booleans are sent as -1 and 0 with nothing between them, so the result reads -1, -1, 0, 0. The
  // climbing name finds the file because it is cut to secret.txt, and a folder does not count as a
  // file.
  EXPECT_EQ(S.Run("Send(fileexists('secret.txt'), fileexists('../../secret.txt'), fileexists('dir'), "
                  "fileexists('none'))"),
            "-1-100");
  EXPECT_EQ(S.Run("Send(direcotryexists('dir'), direcotryexists('secret.txt'), direcotryexists('..\\dir'))"), "-10-1");
  EXPECT_EQ(S.Run("Send(directoryexists('dir'))"), "! Function DIRECTORYEXISTS not found");
  // A plain file gives 32, a folder 16, and a missing name -1.
  EXPECT_EQ(S.Run("Send(filegetattr('secret.txt'), ' ', filegetattr('dir'), ' ', filegetattr('none'))"), "32 16 -1");
}

TEST_F(FilesInfo, FileAgeIsAPackedDosDateAndTime) {
  std::string path = Folder.Write("f.txt", "x");
  struct tm t = {};
  // Years count from 1900 and months from 0, so this is 3 February 2001. The -1 lets mktime work
  // out daylight saving time itself.
  t.tm_year = 101, t.tm_mon = 1, t.tm_mday = 3, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 7, t.tm_isdst = -1;
  struct utimbuf times = {mktime(&t), mktime(&t)};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  // The date fills the high 16 bits, with the year counted from 1980 (2001 gives 21), and the time
  // the low 16. Seconds are stored halved, 7 / 2 = 3, which is why the time reads back below as 06
  // and not 07.
  int packed = (21 << 9 | 2 << 5 | 3) << 16 | (14 << 11 | 5 << 5 | 3);
  EXPECT_EQ(S.Eval("fileage('f.txt')"), std::to_string(packed));
  EXPECT_EQ(S.Eval("fileage('none')"), "-1");
  EXPECT_EQ(S.Eval("fileage('')"), "-1");  // the include folder itself
  TFixedSettings settings;
  EXPECT_EQ(S.Eval("FormatDateTime('yyyy-mm-dd hh:nn:ss', filedatetodatetime(fileage('f.txt')))"),
            "2001-02-03 14:05:06");
  // Zero unpacks to month 0 and day 0, which is no date. In the next case 33 is 1 << 5 | 1, a
  // valid 1 January 1980, so the failure comes from hour 31 in the time half.
  EXPECT_EQ(S.Eval("filedatetodatetime(0)"), "! Invalid argument to date encode");
  EXPECT_EQ(S.Eval("filedatetodatetime(" + std::to_string(33 << 16 | 31 << 11) + ")"),
            "! Invalid argument to time encode");
}

}  // namespace
}  // namespace tarvel::testing
