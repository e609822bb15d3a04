// Readers of configuration files made of [sections] and name=value keys.
// TkvMemIniFile loads the whole file at construction and answers from
// memory; it writes the file back only when Save is called.
//
// Not safe for use by several threads at once: each reader belongs to the
// one request (or the one start-up) that built it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "config/hashed_string_list.h"
#include "rtl/date_time.h"

namespace tarvel {

class TkvCustomIniFile {
public:
  explicit TkvCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
  virtual ~TkvCustomIniFile();
  TkvCustomIniFile(const TkvCustomIniFile&) = delete;
  TkvCustomIniFile& operator=(const TkvCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  virtual std::string GetText(std::string_view Section, std::string_view Key,
                              std::string_view Default) = 0;
  virtual void SetText(std::string_view Section, std::string_view Key, std::string_view Value) = 0;

  // "0x1F" (hex after 0x/0X when longer than two characters), "$1F" and
  // "31" all read as 31; anything else, or an absent key, gives Default.
  virtual int32_t GetInteger(std::string_view Section, std::string_view Key, int32_t Default);
  virtual void SetInteger(std::string_view Section, std::string_view Key, int32_t Value);
  virtual bool GetFlag(std::string_view Section, std::string_view Key, bool Default);
  virtual void SetFlag(std::string_view Section, std::string_view Key, bool Value);
  // Pairs of hex digits turned into bytes written at the stream's position;
  // returns how many bytes the stream holds from that position on. A text
  // that is not whole pairs of hex digits raises EConvertError.
  virtual int32_t GetBinary(std::string_view Section, std::string_view Key, std::iostream& Stream);
  // Dates, times and numbers in the regional settings' notation; a text
  // that does not convert gives Default.
  virtual TDateTime GetDate(std::string_view Section, std::string_view Key, TDateTime Default);
  virtual TDateTime GetDateTime(std::string_view Section, std::string_view Key, TDateTime Default);
  virtual double GetNumber(std::string_view Section, std::string_view Key, double Default);
  virtual TDateTime GetTime(std::string_view Section, std::string_view Key, TDateTime Default);
  // The bytes from the stream's position to its end, as upper-case hex pairs.
  virtual void SetBinary(std::string_view Section, std::string_view Key, std::istream& Stream);
  virtual void SetDate(std::string_view Section, std::string_view Key, TDateTime Value);
  virtual void SetDateTime(std::string_view Section, std::string_view Key, TDateTime Value);
  virtual void SetNumber(std::string_view Section, std::string_view Key, double Value);
  virtual void SetTime(std::string_view Section, std::string_view Key, TDateTime Value);

  // Each entry's name; an empty text for a line without "=".
  virtual void ListKeys(std::string_view Section, TStrings& List) = 0;
  // The section names in file order, repeated names included.
  virtual void ListSections(TStrings& List) = 0;
  // The section's lines in file order, lines without "=" included.
  virtual void ListSectionLines(std::string_view Section, TStrings& List) = 0;
  virtual void DropSection(std::string_view Section) = 0;
  virtual void DropKey(std::string_view Section, std::string_view Key) = 0;
  virtual void Save() = 0;

private:
  std::string FFileName;
};

// Sections are looked up through the section list's hashed index, so names
// compare without regard to case and, of several sections with one name,
// the last is used. Keys are found by a scan of the section in file order,
// so of several equal keys the first is used.
class TkvMemIniFile : public TkvCustomIniFile {
public:
  // A missing file or an empty name gives an empty reader; a file that
  // exists but cannot be read raises EFOpenError "Cannot open file <name>".
  explicit TkvMemIniFile(std::string FileName);
  ~TkvMemIniFile() override;

  std::string GetText(std::string_view Section, std::string_view Key,
                      std::string_view Default) override;
  void SetText(std::string_view Section, std::string_view Key, std::string_view Value) override;
  void ListKeys(std::string_view Section, TStrings& List) override;
  void ListSections(TStrings& List) override;
  void ListSectionLines(std::string_view Section, TStrings& List) override;
  void DropSection(std::string_view Section) override;
  void DropKey(std::string_view Section, std::string_view Key) override;
  // Writes every section as "[name]", its lines and an empty line, each
  // ending with CR LF. Raises EFOpenError "Cannot create file <name>".
  void Save() override;

  // Frees every section.
  void Clear();

private:
  void LoadValues();
  void ParseText(std::string_view Text);
  THashedStringList* AddSection(const std::string& Name);
  // The section's entry list, or null when there is no such section.
  THashedStringList* FindSection(std::string_view Section) const;

  // Lines are section names; each line's object is that section's entry
  // list, owned here.
  THashedStringList FSections;
};

// The reader the lookup extensions and the core engine construct.
class TkvIniFile : public TkvMemIniFile {
public:
  using TkvMemIniFile::TkvMemIniFile;
};

}  // namespace tarvel
