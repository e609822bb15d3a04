// Text files: CR line ends, Ctrl+Z, the I/O result texts.
#include <gtest/gtest.h>

#include "tests/script/libs/files_fixture.h"

namespace tarvel::testing {
namespace {

using namespace std::string_literals;

class FilesText : public FilesFixture {};

TEST_F(FilesText, WritesValuesAsTextWithCrLf) {
  // Values are written one after another with no separator, and fWriteLn without values writes
  // just the line end.
  EXPECT_EQ(S.Run("h := fCreate('t.txt'); fWrite(h, 1, 'x', 2.5); fWriteLn(h, 'y'); fWriteLn(h); fClose(h)"), "");
  EXPECT_EQ(Folder.Read("t.txt"), "1x2.5y\r\n\r\n");
  S.Run("h := fAppend('t.txt'); fWriteLn(h, 'z', 3)");
  EXPECT_EQ(Folder.Read("t.txt"), "1x2.5y\r\n\r\nz3\r\n");
  S.Run("h := fCreate('t.txt')");
  EXPECT_EQ(Folder.Read("t.txt"), "");
}

TEST_F(FilesText, ReadingStopsAtCarriageReturnsAndCtrlZ) {
  Folder.Write("lf.txt", "a\nb\nc\rd");
  // A line feed alone does not end a line, so the first read runs on to the carriage return.
  EXPECT_EQ(S.Run("h := fOpen('lf.txt'); Send('[', fReadLn(h), '][', fReadLn(h), ']', fEof(h))"), "[a\nb\nc][d]-1");
  Folder.Write("crlf.txt", "ab\r\ncd\r\rx\x1ay");
  // fRead stops before the carriage return and leaves it there, so the second fRead gets nothing
  // and the first fReadLn only steps over the line end. The two returns after cd enclose an empty
  // line. Ctrl+Z ends the file, so y is never read and further reads give empty text.
  EXPECT_EQ(S.Run("h := fOpen('crlf.txt'); Send('[', fRead(h), '][', fRead(h), '][', fReadLn(h), '][', fReadLn(h), "
                  "'][', fReadLn(h), '][', fReadLn(h), ']', fEof(h), '[', fReadLn(h), ']')"),
            "[ab][][][cd][][x]-1[]");
  Folder.Write("empty.txt", "");
  EXPECT_EQ(S.Run("h := fOpen('empty.txt'); Send(fEof(h), '[', fRead(h), fReadLn(h), ']')"), "-1[]");
}

TEST_F(FilesText, IoResultTexts) {
  Folder.Write("in.txt", "x");
  std::filesystem::create_directory(Folder.Path("dir"));
  // A missing file and a missing folder give different texts. Files from fCreate can only be
  // written and those from fOpen only read: reading the first kind, fEof included, gives 104, and
  // writing to the second gives 105.
  const TCase cases[] = {
      {"h := fOpen('missing.txt')", "! File not found"},
      {"h := fAppend('missing.txt')", "! File not found"},
      {"h := fOpen('nofolder/x.txt')", "! Invalid filename"},
      {"h := fCreate('nofolder/x.txt')", "! Invalid filename"},
      {"h := fOpen('dir')", "! File access denied"},
      {"h := fCreate('dir')", "! File access denied"},
      {"h := fCreate('out.txt'); Send(fRead(h))", "! I/O error 104"},
      {"h := fCreate('out.txt'); Send(fEof(h))", "! I/O error 104"},
      {"h := fOpen('in.txt'); fWrite(h, 'x')", "! I/O error 105"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
  EXPECT_EQ(S.Run("h := fOpen('missing.txt'); Send(h)"), "! File not found");
  EXPECT_EQ(S.Run("Send(fCreate('a'))"), "0");  // the failed opening took no slot
}

}  // namespace
}  // namespace tarvel::testing
