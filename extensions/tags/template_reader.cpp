/*
 * Cuts a template into text, tokens and parameter text by moving one position through it. The
 * reading methods first call Fill, which moves the window on once it is used up, so a read can run
 * across windows unnoticed by the caller. The window is only a pair of offsets into the caller's
 * text, which must outlive the reader.
 */
#include "extensions/tags/template_reader.h"

#include <algorithm>

namespace tarvel {

namespace {

// The cast keeps bytes from 128 up from counting as blanks where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

std::string_view UpToFirstNul(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace

TTemplateReader::TTemplateReader(std::string_view Template) : FText(UpToFirstNul(Template)) {}

bool TTemplateReader::Fill() {
  if (FPos < FWindowEnd) return true;
  if (FWindowEnd >= FText.size()) return false;
  Refill();
  return true;
}

void TTemplateReader::Refill() {
  size_t start = FWindowEnd;
  // With a size of 4096 a window takes at most 4095 characters: a line of 4094 plus its line feed
  // just fits.
  size_t end = std::min(FText.size(), start + kTemplateWindowSize - 1);
  if (end < FText.size()) {
    // Cut back to the last complete line, so the next window starts a line.
    size_t lf = FText.rfind('\n', end - 1);
    if (lf == std::string_view::npos || lf < start) {
      // The window starts a line, so the line feeds before it, plus one, give the number of the
      // long line.
      auto line = 1 + std::count(FText.begin(), FText.begin() + start, '\n');
      throw EParserError("Line too long on line " + std::to_string(line));
    }
    end = lf + 1;
  }
  FPos = start;
  FWindowEnd = end;
}

void TTemplateReader::CopyText(std::string& Out) {
  while (Fill()) {
    std::string_view w = Window();
    size_t lt = w.find('<');
    Out.append(w.substr(0, lt));
    if (lt != std::string_view::npos) {
      FPos += lt;
      return;
    }
    FPos = FWindowEnd;
  }
}

void TTemplateReader::SkipBlanks() {
  while (Fill() && IsBlank(Peek())) Skip();
}

std::string_view TTemplateReader::ReadToken() {
  if (!Fill()) return {};
  size_t start = FPos;
  Skip();
  // A name never holds a line feed, so it always ends inside the window.
  if (IsLetter(FText[start]))
    while (FPos < FWindowEnd && IsNameChar(Peek())) Skip();
  return FText.substr(start, FPos - start);
}

std::string TTemplateReader::ReadUpTo(char Stop) {
  std::string r;
  while (Fill()) {
    std::string_view w = Window();
    size_t at = w.find(Stop);
    r.append(w.substr(0, at));
    if (at != std::string_view::npos) {
      FPos += at + 1;
      return r;
    }
    FPos = FWindowEnd;
  }
  return r;
}

}  // namespace tarvel
