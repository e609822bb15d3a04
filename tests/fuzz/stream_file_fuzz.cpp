// Typed stream files through the file library's reads. The input is the
// file; each value is read with the read its tag byte asks for (a tag
// beyond the four types picks one of them, so a wrong tag is read too),
// until the end or the first error.
//
// The bytes are decoded here as well, independently, and a fault is: a
// crash or sanitizer report, a value other than the one the bytes hold,
// an error where the bytes hold a whole value, no error where they do not,
// and a read that leaves the file at another position than after its value.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "rtl/exception.h"
#include "script/libs/stream_file.h"

namespace {

template <typename T>
T At(std::string_view Bytes, size_t Offset) {
  T value;
  std::memcpy(&value, Bytes.data() + Offset, sizeof value);
  return value;
}

// Bytes the value of type Tag takes after the tag at Offset, or 0 when the
// file ends before the value does.
size_t ValueSize(std::string_view Bytes, size_t Offset, uint8_t Tag) {
  size_t left = Bytes.size() - Offset - 1;
  static constexpr size_t kFixed[] = {4, 4, 8, 1};  // a string's length field, then the others
  if (left < kFixed[Tag]) return 0;
  if (Tag != tarvel::stString) return kFixed[Tag];
  int32_t length = At<int32_t>(Bytes, Offset + 1);
  if (length < 0 || size_t(length) > left - 4) return 0;
  return 4 + size_t(length);
}

// The value read as the text it stands for, so all four compare alike.
std::string ReadAs(tarvel::TsObj& File, uint8_t Tag) {
  switch (Tag) {
    case tarvel::stString:
      return File.ReadString();
    case tarvel::stInteger: {
      int32_t v = File.ReadInteger();
      return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    case tarvel::stFloat: {
      double v = File.ReadFloat();
      return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    default:
      return File.ReadBoolean() ? "1" : "0";
  }
}

std::string Expected(std::string_view Bytes, size_t Offset, uint8_t Tag, size_t Size) {
  if (Tag == tarvel::stString) return std::string(Bytes.substr(Offset + 5, Size - 4));
  if (Tag == tarvel::stBoolean) return Bytes[Offset + 1] ? "1" : "0";
  return std::string(Bytes.substr(Offset + 1, Size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
  int fd = memfd_create("stream", MFD_CLOEXEC);
  if (fd < 0 || write(fd, Data, Size) != ssize_t(Size)) std::abort();
  {
    tarvel::TsObj file("/proc/self/fd/" + std::to_string(fd), tarvel::TwsStream::TOpen::Open);
    size_t offset = 0;
    while (!file.Eof()) {
      uint8_t found = uint8_t(bytes[offset]);
      uint8_t wanted = found % 4;
      size_t size = found == wanted ? ValueSize(bytes, offset, wanted) : 0;
      std::string value;
      try {
        value = ReadAs(file, wanted);
      } catch (const tarvel::Exception&) {
        if (size != 0) std::abort();  // a whole value was there
        break;
      }
      if (size == 0 || value != Expected(bytes, offset, wanted, size)) std::abort();
      offset += 1 + size;
      if (file.Stream.Position() != int64_t(offset)) std::abort();
    }
  }
  close(fd);
  return 0;
}
