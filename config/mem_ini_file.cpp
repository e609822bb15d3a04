/*
 * Holds a configuration file in memory as a list of section names, each with its own list of
 * entries attached as an object. Loading cuts the text into trimmed lines and appends each entry
 * to the section opened last; reads and edits then find the section through the hashed index and
 * work on its entry list. Edits reach the disk only through Save, which rewrites the file from
 * these lists, so comments and blank lines of the original are not kept.
 */
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "config/ini_files.h"
#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

// What a line of the file is, once blanks and controls are cut off both ends.
bool IsSkipped(const std::string& line) { return line.empty() || line[0] == ';'; }

// The length test stops a lone "[" or "]" from passing. "[]" does pass and opens a section with an
// empty name.
bool IsSectionHeader(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Splits at the first "=" only, so "a = b=c" becomes "a=b=c" with the value "b=c". A line without
// "=" is kept whole.
std::string Entry(const std::string& line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return line;
  return Trim(std::string_view(line).substr(0, eq)) + "=" +
         Trim(std::string_view(line).substr(eq + 1));
}

// Calls Take for every line, split at CR LF, a lone CR or a lone LF.
template <class F>
void ForEachLine(std::string_view text, F Take) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    Take(text.substr(start, end - start));
    start = end + 1;
    // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line. In
    // "a\r\nb" the CR is at 1, start becomes 2, finds the LF and moves on to 3.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
}

// Absent (or not a plain file) is an empty configuration; anything else
// that stops the read is an error for the caller to see.
bool FileExists(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  // Only these two errors mean that the file is absent; others, such as a denied permission, must
  // not pass for an empty configuration.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw EFOpenError("Cannot open file " + name);
}

std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file " + name);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EFOpenError("Cannot read file " + name);
  return text;
}

// An unchecked cast: it holds because AddSection, the one place that attaches objects to
// FSections, attaches this type.
THashedStringList* Lines(TObject* section) { return static_cast<THashedStringList*>(section); }

}  // namespace

TkvMemIniFile::TkvMemIniFile(std::string FileName) : TkvCustomIniFile(std::move(FileName)) {
  LoadValues();
}

TkvMemIniFile::~TkvMemIniFile() { Clear(); }

void TkvMemIniFile::Clear() {
  // The list does not own its objects, so they are deleted before the lines that point to them go.
  for (int i = 0; i < FSections.Count(); ++i) delete Lines(FSections.GetObject(i));
  FSections.Clear();
}

void TkvMemIniFile::LoadValues() {
  Clear();
  if (FileName().empty() || !FileExists(FileName())) return;
  std::string text = ReadWholeFile(FileName());
  // A zero byte ends the text, as it ends a text read by the C library.
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  ParseText(text);
}

void TkvMemIniFile::ParseText(std::string_view Text) {
  // Stays null until the first section header, so entries above it are dropped.
  THashedStringList* current = nullptr;
  ForEachLine(Text, [&](std::string_view raw) {
    std::string line = Trim(raw);
    if (IsSkipped(line)) return;
    if (IsSectionHeader(line))
      current = AddSection(Trim(std::string_view(line).substr(1, line.size() - 2)));
    else if (current)
      current->Add(Entry(line));
  });
}

THashedStringList* TkvMemIniFile::AddSection(const std::string& Name) {
  // Does not look for an existing name: a repeated header opens a second section, and lookups then
  // find only the later one.
  auto* lines = new THashedStringList();
  FSections.AddObject(Name, lines);
  return lines;
}

THashedStringList* TkvMemIniFile::FindSection(std::string_view Section) const {
  int i = FSections.FindLine(Section);
  return i < 0 ? nullptr : Lines(FSections.GetObject(i));
}

std::string TkvMemIniFile::GetText(std::string_view Section, std::string_view Key,
                                   std::string_view Default) {
  THashedStringList* lines = FindSection(Section);
  int i = lines ? lines->IndexOfName(Key) : -1;
  return i < 0 ? std::string(Default) : lines->ValueFromIndex(i);
}

void TkvMemIniFile::SetText(std::string_view Section, std::string_view Key,
                            std::string_view Value) {
  THashedStringList* lines = FindSection(Section);
  if (!lines) lines = AddSection(std::string(Section));
  std::string entry = std::string(Key) + "=" + std::string(Value);
  int i = lines->IndexOfName(Key);
  if (i < 0)
    lines->Add(entry);
  else
    lines->Put(i, entry);
}

void TkvMemIniFile::ListKeys(std::string_view Section, TStrings& List) {
  List.Clear();
  THashedStringList* lines = FindSection(Section);
  if (!lines) return;
  for (int i = 0; i < lines->Count(); ++i) List.Add(lines->Names(i));
}

void TkvMemIniFile::ListSections(TStrings& List) {
  List.Clear();
  for (int i = 0; i < FSections.Count(); ++i) List.Add(FSections.Get(i));
}

void TkvMemIniFile::ListSectionLines(std::string_view Section, TStrings& List) {
  List.Clear();
  THashedStringList* lines = FindSection(Section);
  if (lines) List.AddStrings(*lines);
}

void TkvMemIniFile::DropSection(std::string_view Section) {
  int i = FSections.FindLine(Section);
  if (i < 0) return;
  // The entry list is freed while its index is still valid, then the name is removed. With
  // repeated names only the last section goes, and the one before it becomes visible to lookups.
  delete Lines(FSections.GetObject(i));
  FSections.Delete(i);
}

void TkvMemIniFile::DropKey(std::string_view Section, std::string_view Key) {
  THashedStringList* lines = FindSection(Section);
  int i = lines ? lines->IndexOfName(Key) : -1;
  if (i >= 0) lines->Delete(i);
}

void TkvMemIniFile::Save() {
  std::string text;
  for (int i = 0; i < FSections.Count(); ++i) {
    text += "[" + FSections.Get(i) + "]\r\n";
    const THashedStringList* lines = Lines(FSections.GetObject(i));
    for (int j = 0; j < lines->Count(); ++j) text += lines->Get(j) + "\r\n";
    text += "\r\n";
  }
  // Opening truncates the file, so the whole text is put together first.
  std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot create file " + FileName());
  out << text;
  // Flushing here brings a failed write to light for the check below; the stream's destructor
  // would not report it.
  out.flush();
  if (!out) throw EFOpenError("Cannot write file " + FileName());
}

}  // namespace tarvel
