/*
 * Reads and writes text through a C stream, one character ahead where line ends matter. Peek looks
 * at the next character without consuming it, and Read, ReadLn and Eof build on it. Failed system
 * calls are turned into codes by IoErrorCode and raised as EInOutError.
 */
#include "script/libs/text_file.h"

#include <cerrno>

#include "script/libs/file_info.h"
#include "script/libs/file_names.h"

namespace tarvel {

namespace {

constexpr int kCtrlZ = 26;

// "r+" neither creates nor empties the file, and "e" keeps it from being inherited by programs
// started later.
const char* OpenMode(TfObj::TMode mode) {
  return mode == TfObj::TMode::Reset ? "rbe" : mode == TfObj::TMode::Rewrite ? "wbe" : "r+be";
}

}  // namespace

EInOutError::EInOutError(int code) : Exception(IoErrorText(code)), ErrorCode(code) {}
EInOutError::~EInOutError() = default;

std::string IoErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
  }
  return "I/O error " + std::to_string(code);
}

int IoErrorCode(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      std::string folder = ExtractFilePath(path);
      // ENOENT does not say what is missing, so the folder is looked up: if it exists, or the path
      // names none, the file is missing.
      return folder.empty() || DirectoryExists(folder) ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
  }
  return err;
}

// Append opens an existing file only, as reading does; a folder is refused
// here because the platform would open it for reading.
TfObj::TfObj(const std::string& path, TMode mode) : FileName(path), Input_(mode == TMode::Reset) {
  if (DirectoryExists(path)) throw EInOutError(5);
  File_ = std::fopen(path.c_str(), OpenMode(mode));
  if (!File_) throw EInOutError(IoErrorCode(errno, path));
  if (mode == TMode::Append) Check(std::fseek(File_, 0, SEEK_END) == 0);
  AutoFree = true;
}

TfObj::~TfObj() { std::fclose(File_); }

void TfObj::Check(bool ok) {
  if (!ok) throw EInOutError(IoErrorCode(errno, FileName));
}

void TfObj::CheckInput() const {
  if (!Input_) throw EInOutError(kNotOpenForInput);
}

int TfObj::Peek() {
  // Cleared so that a code raised below does not come from an earlier call.
  errno = 0;
  int c = std::getc(File_);
  if (c == EOF) {
    Check(!std::ferror(File_));
    return EOF;
  }
  std::ungetc(c, File_);
  return c;
}

std::string TfObj::Read() {
  CheckInput();
  std::string line;
  for (int c = Peek(); c != EOF && c != '\r' && c != kCtrlZ; c = Peek()) line += char(std::getc(File_));
  return line;
}

// "ab", CR, LF, "cd" gives "ab" and leaves "cd" next. At Ctrl+Z or the end nothing more is
// consumed, so further calls return empty text; loops should test Eof.
std::string TfObj::ReadLn() {
  std::string line = Read();
  if (Peek() != '\r') return line;
  std::getc(File_);
  if (Peek() == '\n') std::getc(File_);
  return line;
}

bool TfObj::Eof() {
  CheckInput();
  int c = Peek();
  return c == EOF || c == kCtrlZ;
}

void TfObj::Write(std::string_view text) {
  if (Input_) throw EInOutError(kNotOpenForOutput);
  errno = 0;
  Check(std::fwrite(text.data(), 1, text.size(), File_) == text.size());
  // Flushing at once brings a failure such as a full disk to this call.
  Check(std::fflush(File_) == 0);
}

}  // namespace tarvel
