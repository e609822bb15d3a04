/*
 * Checks the reader and writer of configuration files against real files in a temporary folder.
 * Most tests load exact bytes through the fixture and compare sections and lines joined into one
 * string; the writing tests change the text in memory and then call Save. Together they fix the
 * matching rules: names ignore case, the last of several equal sections is used, but within a
 * section the first of several equal keys.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/ini_files.h"
#include "rtl/exception.h"
#include "tests/config/temp_file.h"

namespace tarvel::testing {
namespace {

// An empty entry shows as two bars in a row, but an empty list and a single empty entry both give
// an empty string.
std::string Joined(const TStrings& list) {
  std::string r;
  for (int i = 0; i < list.Count(); ++i) r += (i ? "|" : "") + list.Get(i);
  return r;
}

class IniFile : public ::testing::Test {
protected:
  // A reader on a file holding exactly these bytes.
  std::unique_ptr<TkvIniFile> Load(std::string_view bytes) {
    return std::make_unique<TkvIniFile>(Folder.Write("httpd.conf", bytes));
  }
  std::string Lines(TkvIniFile& ini, std::string_view section) {
    TStringList list;
    ini.ListSectionLines(section, list);
    return Joined(list);
  }
  std::string Sections(TkvIniFile& ini) {
    TStringList list;
    ini.ListSections(list);
    return Joined(list);
  }

  TempFolder Folder;
};

TEST_F(IniFile, SectionsRepeatedByCaseAreListedAndTheLastOneIsRead) {
  auto ini = Load("[Oracle]\nDatabase=first\n[ODBC]\nDSN=x\n[oracle]\nDatabase=second\n");
  EXPECT_EQ(ini->GetText("Oracle", "Database", "?"), "second");
  EXPECT_EQ(ini->GetText("ORACLE", "database", "?"), "second");
  // Listing keeps both spellings, although lookups reach just the last section.
  EXPECT_EQ(Sections(*ini), "Oracle|ODBC|oracle");
}

TEST_F(IniFile, TheFirstOfRepeatedKeysIsRead) {
  auto ini = Load("[Oracle]\nUserName=scott\nusername=tiger\n");
  EXPECT_EQ(ini->GetText("Oracle", "USERNAME", "?"), "scott");
}

TEST_F(IniFile, HeadersAndLinesAreTrimmedAndOnlyBracketedLinesOpenSections) {
  auto ini = Load(
      "[ODBC] ; main\n"            // before any header: skipped
      "Password =\n"               // before any header: skipped
      "  [ ODBC ]  \n"
      "\tDSN = shop \t\n"
      "[ODBC] ; main\n"            // does not end with "]": a bare line
      "; a comment\n"
      "Database = X ; old\n"
      "Password =\n"
      "   \n"
      "=orphan\n");
  EXPECT_EQ(Sections(*ini), "ODBC");
  // Spaces around the equals sign go, blank and comment lines are dropped, and a semicolon inside
  // a line stays part of it.
  EXPECT_EQ(Lines(*ini, "odbc"), "DSN=shop|[ODBC] ; main|Database=X ; old|Password=|=orphan");
  EXPECT_EQ(ini->GetText("ODBC", "Database", "?"), "X ; old");
  // A key that is present but empty gives its empty value; the default is for missing keys.
  EXPECT_EQ(ini->GetText("ODBC", "Password", "default"), "");
  EXPECT_EQ(ini->GetText("ODBC", "UID", "default"), "default");
  EXPECT_EQ(ini->GetText("Oracle", "Database", "default"), "default");
}

TEST_F(IniFile, EveryKindOfLineEndSplitsLinesAndAZeroByteEndsTheText) {
  // The zero-byte text is built with its length, 21, because a plain literal would end at the
  // zero.
  struct Case {
    std::string name, bytes, lines;
  } cases[] = {
      {"CR only", "[A]\rx=1\ry=2\r", "x=1|y=2"},
      {"CR LF", "[A]\r\nx=1\r\ny=2", "x=1|y=2"},
      {"mixed", "[A]\n\rx=1\r\r\ny=2\n", "x=1|y=2"},
      {"zero byte", std::string("[A]\nx=1\ny=2\0\nz=3\n[B]\n", 21), "x=1|y=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = Load(c.bytes);
    // In the zero-byte case this also shows that the [B] header behind the zero is not read.
    EXPECT_EQ(Sections(*ini), "A");
    EXPECT_EQ(Lines(*ini, "A"), c.lines);
  }
}

TEST_F(IniFile, ListKeysGivesAnEmptyNameForABareLine) {
  auto ini = Load("[S]\na=1\nbare line\nb = 2\n");
  TStringList keys;
  ini->ListKeys("s", keys);
  EXPECT_EQ(Joined(keys), "a||b");
  // The list still holds three names from the call before, so a count of 0 proves that a missing
  // section empties it.
  ini->ListKeys("missing", keys);
  EXPECT_EQ(keys.Count(), 0);
}

TEST_F(IniFile, MissingFilesAndFoldersGiveAnEmptyReader) {
  // The names are an empty one, an absent file, a file in an absent folder, and the folder itself.
  for (const std::string& name : {std::string(), Folder.Path("absent.conf"),
                                  Folder.Path("absent/dir/httpd.conf"), Folder.Path("")}) {
    TkvIniFile ini(name);
    EXPECT_EQ(Sections(ini), "") << name;
    EXPECT_EQ(ini.GetText("ODBC", "DSN", "d"), "d");
  }
}

// Root reads every file, so the check runs in a child that gives its
// privileges up first.
TEST_F(IniFile, AFileThatCannotBeOpenedFailsWithItsName) {
  std::string name = Folder.Write("locked.conf", "[ODBC]\nDSN=x\n");
  ASSERT_EQ(chmod(name.c_str(), 0), 0);
  // Opens the folder to other users, so that in the child it is the file's own mode that blocks
  // reading.
  ASSERT_EQ(chmod(Folder.Path("").c_str(), 0755), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit so that it does not run the exit handlers and static
  // destructors copied from the test process.
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    try {
      TkvIniFile ini(name);
    } catch (const EFOpenError& e) {
      _exit(e.Message == "Cannot open file " + name ? 0 : 3);
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop privileges, 3: wrong message, 4: no error";
}

// Port=80 becomes 8080 and is then dropped, which leaves port=81. The empty Password goes into the
// last Oracle section and disappears with it, so the earlier one survives with UserName=a. New
// does not exist and is appended with its key. Dropping a missing key or section changes nothing.
TEST_F(IniFile, WritesReplaceTheFirstMatchOrAppendAndSaveWritesCrLf) {
  auto ini = Load("[Server]\nPort=80\nport=81\n[oracle]\nUserName=a\n[Oracle]\nUserName=b\n");
  ini->SetText("server", "PORT", " 8080 ");
  ini->SetText("Oracle", "Password", "");
  ini->SetText("New", "Key", "v");
  ini->DropKey("Server", "port");       // the first Port line is the one replaced above
  ini->DropKey("Server", "missing");
  ini->DropSection("oracle");           // the last of the two
  ini->DropSection("missing");
  ini->Save();
  EXPECT_EQ(Folder.Read("httpd.conf"),
            "[Server]\r\nport=81\r\n\r\n[oracle]\r\nUserName=a\r\n\r\n[New]\r\nKey=v\r\n\r\n");
  // The saved form reads back the same.
  TkvIniFile again(ini->FileName());
  // With the first line gone, the remaining port=81 answers for Port.
  EXPECT_EQ(again.GetText("Server", "Port", "?"), "81");
  EXPECT_EQ(again.GetText("Oracle", "UserName", "?"), "a");
}

TEST_F(IniFile, SetTextKeepsTheValueAsGivenAndAnEmptyValueStays) {
  auto ini = Load("[S]\nk=1\n");
  ini->SetText("S", "k", "  padded  ");
  ini->SetText("S", "e", "");
  // Spaces are trimmed when a file is loaded, not when a value is set.
  EXPECT_EQ(Lines(*ini, "S"), "k=  padded  |e=");
  EXPECT_EQ(ini->GetText("S", "e", "default"), "");
}

// The missing folder does not matter to the constructor or to SetText, which works in memory; the
// failure comes from Save.
TEST_F(IniFile, SaveToAnUncreatableFileFails) {
  TkvIniFile ini(Folder.Path("no/such/folder/httpd.conf"));
  ini.SetText("S", "k", "v");
  EXPECT_THROW(ini.Save(), EFOpenError);
}

}  // namespace
}  // namespace tarvel::testing
