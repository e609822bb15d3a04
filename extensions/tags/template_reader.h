// Reads a template for the page producer: plain text up to the next "<",
// blanks, tokens and the parameter text of a tag.
//
// The text is read through a window of kTemplateWindowSize characters that
// is refilled only at line boundaries, so no token is ever split between
// two windows. One place of the window is kept for its terminating NUL, so
// a line may hold at most kTemplateWindowSize - 2 characters before its line
// feed; a longer one fails the page with "Line too long on line N".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rtl/exception.h"

namespace tarvel {

inline constexpr size_t kTemplateWindowSize = 4096;

// A template that the reader cannot take apart.
class EParserError : public Exception {
public:
  using Exception::Exception;
};

class TTemplateReader {
public:
  // The template ends at its first NUL character, if it holds one.
  explicit TTemplateReader(std::string_view Template);

  bool AtEnd() { return !Fill(); }
  // Appends everything up to the next "<" (left unread) or the end to Out.
  void CopyText(std::string& Out);
  // Skips characters 1 to 32.
  void SkipBlanks();
  // A name (a letter or "_", then letters, digits and "_") or any other
  // single non-blank character; empty at the end of the template. The view
  // lies in the template text, so it stays valid as long as that text.
  std::string_view ReadToken();
  // Everything up to the next Stop character, which is consumed but not
  // returned; the rest of the template when no Stop follows.
  std::string ReadUpTo(char Stop);

private:
  // Makes sure the window holds an unread character; false at the end.
  bool Fill();
  void Refill();
  char Peek() const { return FText[FPos]; }
  void Skip() { ++FPos; }
  // Characters of the window from the current one on.
  std::string_view Window() const { return FText.substr(FPos, FWindowEnd - FPos); }

  std::string_view FText;  // not owned
  size_t FPos = 0;
  size_t FWindowEnd = 0;   // the window is [start of current line block, FWindowEnd)
};

}  // namespace tarvel
