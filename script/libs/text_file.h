// Text files as the file library reads and writes them: 8-bit text; on
// reading a line ends at a carriage return (a line feed right after it
// belongs to the same line end, a line feed alone ends nothing) and Ctrl+Z
// ends the file; on writing a line ends with CR LF.
//
// Every operation checks the outcome like the classic I/O result and fails
// with EInOutError and the text of its code.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "rtl/exception.h"
#include "script/engine/web_script.h"

namespace tarvel {

class EInOutError : public Exception {
public:
  explicit EInOutError(int code);
  ~EInOutError() override;
  int ErrorCode;
};

// 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", else "I/O error <code>".
std::string IoErrorText(int code);
// The code for a failed system call: missing file 2, missing folder 3, too
// many files 4, refused 5, full 101; any other errno is passed on as it is.
int IoErrorCode(int err, const std::string& path);

inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;

class TfObj : public TwsObject {
public:
  enum class TMode { Reset, Rewrite, Append };  // read; create for writing; write at the end
  TfObj(const std::string& path, TMode mode);
  ~TfObj() override;
  TfObj(const TfObj&) = delete;
  TfObj& operator=(const TfObj&) = delete;

  // Up to the next CR, Ctrl+Z or the end; the line end stays unread.
  std::string Read();
  // Read, then past the CR and a LF right after it.
  std::string ReadLn();
  // No character left, or the next is Ctrl+Z.
  bool Eof();
  // Written and passed through to the file at once.
  void Write(std::string_view text);

  std::string FileName;

private:
  int Peek();
  void CheckInput() const;
  void Check(bool ok);

  std::FILE* File_ = nullptr;
  bool Input_ = false;
};

}  // namespace tarvel
