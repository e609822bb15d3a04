// The typed reads and writes, built on GetText and SetText.
#include <istream>
#include <iterator>
#include <ostream>

#include "config/ini_files.h"
#include "rtl/exception.h"
#include "rtl/number_format.h"

namespace tarvel {

namespace {

// Returns 0 to 15 for a digit in either case; -1 marks any other character, since 0 is a valid
// digit value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Stops at the first pair that is not hex and never looks at an odd last digit. The length check
// after the loop catches both: "4A4" yields one byte, and 1 * 2 differs from 3, so it raises. An
// empty text passes and gives no bytes.
std::string HexToBytes(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  if (bytes.size() * 2 != text.size())
    throw EConvertError("'" + text + "' is not a valid binary value");
  return bytes;
}

std::string BytesToHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // The unsigned type keeps bytes from 0x80 up positive, so both shift and mask give an index from
  // 0 to 15: 0xAF becomes "AF".
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Bytes from the stream's write position to its end.
int32_t BytesFrom(std::iostream& Stream, std::streampos start) {
  // Measures by seeking to the end, then puts both the read and the write position back at start,
  // so the caller can read what was just written. Bytes already beyond the written part count too:
  // 3 bytes written at position 2 of a 10-byte stream give 8.
  Stream.seekg(0, std::ios::end);
  auto size = static_cast<std::streamoff>(Stream.tellg()) - static_cast<std::streamoff>(start);
  Stream.seekg(start);
  Stream.seekp(start);
  return static_cast<int32_t>(size);
}

// Shared by the three date readers, which differ only in the conversion passed in. An empty text
// goes straight to Default, and value is used only when the conversion reports success.
template <class Convert>
TDateTime ReadDate(const std::string& text, TDateTime Default, Convert TryConvert) {
  TDateTime value = 0;
  return !text.empty() && TryConvert(text, value, FormatSettings()) ? value : Default;
}

}  // namespace

TkvCustomIniFile::~TkvCustomIniFile() = default;

int32_t TkvCustomIniFile::GetInteger(std::string_view Section, std::string_view Key,
                                     int32_t Default) {
  std::string text = GetText(Section, Key, "");
  // Rewrites the C prefix to the "$" form: "0x1F" becomes "$1F". A bare "0x" has no digits to
  // carry over and is left as it is.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text = "$" + text.substr(2);
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : Default;
}

void TkvCustomIniFile::SetInteger(std::string_view Section, std::string_view Key, int32_t Value) {
  SetText(Section, Key, IntToStr(Value));
}

// Any number other than 0 counts as true. A text that is not a number, such as "yes", gives
// Default, which passes through GetInteger as 1 or 0.
bool TkvCustomIniFile::GetFlag(std::string_view Section, std::string_view Key, bool Default) {
  return GetInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TkvCustomIniFile::SetFlag(std::string_view Section, std::string_view Key, bool Value) {
  SetText(Section, Key, Value ? "1" : "0");
}

int32_t TkvCustomIniFile::GetBinary(std::string_view Section, std::string_view Key,
                                    std::iostream& Stream) {
  // Decoding comes before any use of the stream, so a malformed text raises with nothing written.
  std::string bytes = HexToBytes(GetText(Section, Key, ""));
  // Taken before the write, which moves the position. An absent or empty value returns 0 even when
  // the stream holds bytes from here on.
  std::streampos start = Stream.tellp();
  if (bytes.empty()) return 0;
  Stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!Stream) throw Exception("Stream write error");
  return BytesFrom(Stream, start);
}

void TkvCustomIniFile::SetBinary(std::string_view Section, std::string_view Key,
                                 std::istream& Stream) {
  // Stream buffer iterators copy raw bytes, white space included, which formatted extraction would
  // skip.
  std::string bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  SetText(Section, Key, BytesToHex(bytes));
}

TDateTime TkvCustomIniFile::GetDate(std::string_view Section, std::string_view Key,
                                    TDateTime Default) {
  return ReadDate(GetText(Section, Key, ""), Default, TryStrToDate);
}

TDateTime TkvCustomIniFile::GetDateTime(std::string_view Section, std::string_view Key,
                                        TDateTime Default) {
  return ReadDate(GetText(Section, Key, ""), Default, TryStrToDateTime);
}

TDateTime TkvCustomIniFile::GetTime(std::string_view Section, std::string_view Key,
                                    TDateTime Default) {
  return ReadDate(GetText(Section, Key, ""), Default, TryStrToTime);
}

double TkvCustomIniFile::GetNumber(std::string_view Section, std::string_view Key,
                                   double Default) {
  std::string text = GetText(Section, Key, "");
  long double value = 0;
  return !text.empty() && TryStrToFloat(text, value) ? static_cast<double>(value) : Default;
}

void TkvCustomIniFile::SetDate(std::string_view Section, std::string_view Key, TDateTime Value) {
  // The date is stored in the regional notation, so reading it back relies on matching settings.
  SetText(Section, Key, DateToStr(Value));
}

void TkvCustomIniFile::SetDateTime(std::string_view Section, std::string_view Key,
                                   TDateTime Value) {
  SetText(Section, Key, DateTimeToStr(Value));
}

void TkvCustomIniFile::SetNumber(std::string_view Section, std::string_view Key, double Value) {
  SetText(Section, Key, FloatToStr(Value));
}

void TkvCustomIniFile::SetTime(std::string_view Section, std::string_view Key, TDateTime Value) {
  SetText(Section, Key, TimeToStr(Value));
}

}  // namespace tarvel
