/*
 * Moves typed values between memory and a file through one descriptor and its single position,
 * which reads and writes share. Each typed write puts a tag byte before the data, and each typed
 * read consumes that tag and checks it first. Values must therefore be read in the order and with
 * the types in which they were written.
 */
#include "script/libs/stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "rtl/exception.h"

namespace tarvel {

// Numbers are copied byte for byte from memory, so the processor's byte order is the file's.
static_assert(std::endian::native == std::endian::little, "stream files are little-endian");

namespace {

constexpr const char* kReadError = "Stream read error";
constexpr const char* kWriteError = "Stream write error";

int OpenFlags(TwsStream::TOpen how) {
  return how == TwsStream::TOpen::Create ? O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDWR | O_CLOEXEC;
}

}  // namespace

TwsStream::TwsStream(const std::string& path, TOpen how) {
  Fd_ = ::open(path.c_str(), OpenFlags(how), 0666);
  // A throwing constructor runs no destructor, so close never gets the failed descriptor.
  if (Fd_ < 0)
    throw EFOpenError((how == TOpen::Create ? "Cannot create file " : "Cannot open file ") + path);
  // Append only sets the starting position; a later Seek can still move anywhere.
  if (how == TOpen::Append) ::lseek(Fd_, 0, SEEK_END);
}

TwsStream::~TwsStream() { ::close(Fd_); }

void TwsStream::ReadBuffer(void* buffer, size_t count) {
  char* p = static_cast<char*>(buffer);
  // One read may deliver fewer bytes than asked, so the loop goes on until count is used up. A
  // result of 0 is the end of the file and raises too; bytes already taken stay consumed.
  while (count) {
    ssize_t n = ::read(Fd_, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Exception(kReadError);
    p += n, count -= size_t(n);
  }
}

void TwsStream::WriteBuffer(const void* buffer, size_t count) {
  const char* p = static_cast<const char*>(buffer);
  while (count) {
    ssize_t n = ::write(Fd_, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Exception(kWriteError);
    p += n, count -= size_t(n);
  }
}

int64_t TwsStream::Size() const {
  struct stat st;
  return ::fstat(Fd_, &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t TwsStream::Position() const { return ::lseek(Fd_, 0, SEEK_CUR); }

void TwsStream::Seek(int64_t position) {
  if (position < 0) throw Exception("Invalid stream position (" + std::to_string(position) + ")");
  ::lseek(Fd_, off_t(position), SEEK_SET);
}

// The tag byte is consumed even when it does not match, which leaves the position one byte further
// on.
void TsObj::ExpectTag(TStreamTag tag) {
  uint8_t found = 0;
  Stream.ReadBuffer(&found, 1);
  if (found != tag)
    throw Exception("Error reading file (" + std::to_string(found) + " instead of " + std::to_string(int(tag)) +
                    ")!");
}

std::string TsObj::ReadString() {
  ExpectTag(stString);
  int32_t n = 0;
  Stream.ReadBuffer(&n, 4);
  // A length beyond what is left cannot be read; refuse it before making
  // room for it.
  if (n < 0 || n > Stream.Size() - Stream.Position()) throw Exception(kReadError);
  std::string s(size_t(n), '\0');
  Stream.ReadBuffer(s.data(), s.size());
  return s;
}

int32_t TsObj::ReadInteger() {
  ExpectTag(stInteger);
  int32_t v = 0;
  Stream.ReadBuffer(&v, 4);
  return v;
}

double TsObj::ReadFloat() {
  ExpectTag(stFloat);
  double v = 0;
  Stream.ReadBuffer(&v, 8);
  return v;
}

bool TsObj::ReadBoolean() {
  ExpectTag(stBoolean);
  uint8_t v = 0;
  Stream.ReadBuffer(&v, 1);
  return v != 0;
}

// "abc" takes 8 bytes: tag 0, the length 3 in four bytes, then the three letters.
void TsObj::WriteString(std::string_view value) {
  WriteTag(stString);
  int32_t n = int32_t(value.size());
  Stream.WriteBuffer(&n, 4);
  Stream.WriteBuffer(value.data(), value.size());
}

void TsObj::WriteInteger(int32_t value) {
  WriteTag(stInteger);
  Stream.WriteBuffer(&value, 4);
}

void TsObj::WriteFloat(double value) {
  WriteTag(stFloat);
  Stream.WriteBuffer(&value, 8);
}

void TsObj::WriteBoolean(bool value) {
  WriteTag(stBoolean);
  uint8_t b = value ? 1 : 0;
  Stream.WriteBuffer(&b, 1);
}

}  // namespace tarvel
