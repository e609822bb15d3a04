// Typed stream files and the handles that scripts know them by.
#include <gtest/gtest.h>

#include "tests/script/libs/files_fixture.h"

namespace tarvel::testing {
namespace {

using namespace std::string_literals;

class FilesStreams : public FilesFixture {};

TEST_F(FilesStreams, WritesTaggedLittleEndianValues) {
  EXPECT_EQ(S.Run("h := sCreate('v.bin'); sWriteString(h, 'abc'); sWriteInteger(h, 7); sClose(h)"), "");
  // Each value starts with a tag byte: 0 for a string, followed by a four-byte length, 1 for an
  // integer, 2 for a float, 3 for a boolean. The literal is split before abc because those letters
  // would be read as more hex digits, and the s suffix keeps the zero bytes.
  EXPECT_EQ(Folder.Read("v.bin"), "\x00\x03\x00\x00\x00" "abc" "\x01\x07\x00\x00\x00"s);
  S.Run("h := sCreate('w.bin'); sWriteBoolean(h, true); sWriteBoolean(h, false); sWriteFloat(h, 1.5)");
  // The script never closes this file; the end of the run does, so the bytes are complete here.
  EXPECT_EQ(Folder.Read("w.bin"), "\x03\x01\x03\x00\x02\x00\x00\x00\x00\x00\x00\xF8\x3F"s);
}

TEST_F(FilesStreams, ReadsBackWhatWasWritten) {
  S.Run("h := sCreate('v.bin'); sWriteString(h, 'abc'); sWriteInteger(h, -7); sWriteFloat(h, 2.5); "
        "sWriteBoolean(h, true); sWriteString(h, '')");
  // The size adds up as 8 for 'abc' (tag, length, three bytes), 5 for the integer, 9 for the
  // float, 2 for the boolean and 5 for the empty string: 29. The reads must follow the order of
  // writing.
  EXPECT_EQ(S.Run("h := sOpen('v.bin'); Send(sSize(h), ' ', sEof(h), ' ', sReadString(h), ' ', sReadInteger(h), "
                  "' ', sReadFloat(h), ' ', sReadBoolean(h), ' [', sReadString(h), '] ', sEof(h))"),
            "29 0 abc -7 2.5 -1 [] -1");
  // Positions count bytes, not values: 8 is just past the record of 'abc'. Seeking into the middle
  // of a record would take a data byte for a tag.
  EXPECT_EQ(S.Run("h := sOpen('v.bin'); sSeek(h, 8); Send(sReadInteger(h))"), "-7");
  EXPECT_EQ(S.Run("h := sAppend('v.bin'); sWriteInteger(h, 1); Send(sSize(h), ' ', sEof(h))"), "34 -1");
  Folder.Write("b.bin", "\x03\x07"s);
  EXPECT_EQ(S.Run("Send(sReadBoolean(sOpen('b.bin')))"), "-1");  // any non-zero byte is true
}

TEST_F(FilesStreams, ReadingFailures) {
  S.Run("h := sCreate('v.bin'); sWriteString(h, 'abc'); sWriteInteger(h, 7)");
  // A correct integer tag with only two of its four bytes. The next two files claim string lengths
  // of 2147483647 and -1, which must end in a read error rather than in a huge allocation.
  Folder.Write("short.bin", "\x01\x07\x00"s);
  Folder.Write("long.bin", "\x00\xFF\xFF\xFF\x7F" "ab"s);
  Folder.Write("negative.bin", "\x00\xFF\xFF\xFF\xFF"s);
  Folder.Write("empty.bin", "");
  const TCase cases[] = {
      {"Send(sReadInteger(sOpen('v.bin')))", "! Error reading file (0 instead of 1)!"},
      {"h := sOpen('v.bin'); x := sReadString(h); Send(sReadFloat(h))", "! Error reading file (1 instead of 2)!"},
      {"Send(sReadInteger(sOpen('short.bin')))", "! Stream read error"},
      {"Send(sReadString(sOpen('long.bin')))", "! Stream read error"},
      {"Send(sReadString(sOpen('negative.bin')))", "! Stream read error"},
      {"Send(sReadBoolean(sOpen('empty.bin')))", "! Stream read error"},
      {"sSeek(sOpen('v.bin'), -1)", "! Invalid stream position (-1)"},
      {"h := sOpen('missing.bin')", "! Cannot open file " + Folder.Path("missing.bin")},
      {"h := sCreate('no/such/x.bin')", "! Cannot create file " + Folder.Path("no/such/x.bin")},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(FilesStreams, HandlesTakeTheLowestFreeSlot) {
  // Stream and text files share one table: a gets 0, b gets 1, and c takes the 0 that closing a
  // set free.
  EXPECT_EQ(S.Run("a := sCreate('a'); b := fCreate('b'); sClose(a); c := sCreate('c'); Send(a, b, c)"), "010");
  // A slot that was used and closed is told apart from a number never handed out. Closing twice is
  // harmless, but closing a number outside the table fails with the list's own message.
  const TCase cases[] = {
      {"a := sCreate('a'); sClose(a); Send(sSize(a))", "! Handle Closed."},
      {"a := sCreate('a'); sClose(a); sClose(a); fClose(a); Send('ok')", "ok"},
      {"a := sCreate('a'); Send(sSize(7))", "! Invalid Handle."},
      {"a := sCreate('a'); Send(sSize(-1))", "! Invalid Handle."},
      {"a := sCreate('a'); sClose(7)", "! List index out of bounds (7)"},
      {"a := sCreate('a'); fClose(-1)", "! List index out of bounds (-1)"},
      {"a := fCreate('a'); Send(sSize(a))", "! Handle 0 is not an open stream file"},
      {"a := sCreate('a'); Send(fEof(a))", "! Handle 0 is not an open text file"},
      {"a := sCreate('a'); fClose(a); Send(sEof(a))", "! Handle Closed."},  // closing does not look at the kind
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(FilesStreams, EveryRunEndsWithItsFilesClosed) {
  // The count includes the descriptor used for the listing itself, so only the difference between
  // two counts means anything.
  int before = OpenFiles();
  EXPECT_EQ(S.Run("a := sCreate('a'); b := fCreate('b'); fWrite(b, 'kept'); c := sOpen('a')"), "");
  EXPECT_EQ(OpenFiles(), before);
  // The text arrives although the script never called fClose, so closing at the end of a run also
  // writes out what was buffered.
  EXPECT_EQ(Folder.Read("b"), "kept");
  EXPECT_EQ(S.Run("a := sCreate('a'); x := sReadInteger(a)"), "! Stream read error");  // a failed run too
  EXPECT_EQ(OpenFiles(), before);
  EXPECT_EQ(S.Run("Send(sCreate('a'))"), "0");  // the next run starts with an empty table again
}

}  // namespace
}  // namespace tarvel::testing
