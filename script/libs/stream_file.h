// Typed stream files: a plain sequence of values, each a tag byte and the
// value's data, numbers little-endian, no header and no end mark.
//   STRING  0, 32-bit signed length n, n bytes of text
//   INTEGER 1, 32-bit signed integer
//   FLOAT   2, 64-bit IEEE 754 number
//   BOOLEAN 3, one byte: 1 true, 0 false (any non-zero reads as true)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/engine/web_script.h"

namespace tarvel {

enum TStreamTag : uint8_t { stString = 0, stInteger = 1, stFloat = 2, stBoolean = 3 };

// A file stream of the platform, open for reading and writing.
class TwsStream {
public:
  enum class TOpen { Create, Open, Append };
  // Raises EFOpenError "Cannot create file %s" / "Cannot open file %s".
  TwsStream(const std::string& path, TOpen how);
  ~TwsStream();
  TwsStream(const TwsStream&) = delete;
  TwsStream& operator=(const TwsStream&) = delete;

  // Raise "Stream read error" when fewer bytes are there, "Stream write
  // error" when the file takes fewer.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  int64_t Size() const;
  int64_t Position() const;
  // Raises "Invalid stream position (%d)" for a negative position.
  void Seek(int64_t position);

private:
  int Fd_ = -1;
};

class TsObj : public TwsObject {
public:
  TsObj(const std::string& path, TwsStream::TOpen how) : Stream(path, how) { AutoFree = true; }

  // Raise "Error reading file (<found> instead of <expected>)!" for another
  // tag, and "Stream read error" for a file that ends too early.
  std::string ReadString();
  int32_t ReadInteger();
  double ReadFloat();
  bool ReadBoolean();
  void WriteString(std::string_view value);
  void WriteInteger(int32_t value);
  void WriteFloat(double value);
  void WriteBoolean(bool value);
  bool Eof() const { return Stream.Position() == Stream.Size(); }

  TwsStream Stream;

private:
  void ExpectTag(TStreamTag tag);
  void WriteTag(TStreamTag tag) { Stream.WriteBuffer(&tag, 1); }
};

}  // namespace tarvel
