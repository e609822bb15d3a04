// A file the engine is about to send or hand to an extension, held open
// from the moment it was found inside the document root, so that nothing
// can be swapped in between the check and the reading.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

// An open regular file, closed when the object goes unless Release hands
// the descriptor on.
class TStaticFile {
public:
  TStaticFile() = default;
  ~TStaticFile();
  TStaticFile(TStaticFile&& Other) noexcept;
  TStaticFile& operator=(TStaticFile&& Other) noexcept;

  // Takes over Fd, known to be a regular file of Size bytes last changed
  // at Modified (nanoseconds since 1970) and stored in Inode.
  void Take(int Fd, uint64_t Size, int64_t Modified = 0, uint64_t Inode = 0);
  bool IsOpen() const { return FFd >= 0; }
  int Fd() const { return FFd; }
  uint64_t Size() const { return FSize; }
  int64_t Modified() const { return FModified; }
  uint64_t Inode() const { return FInode; }
  // The whole file. Raises Exception "Cannot read file: <reason>".
  std::string ReadAll() const;
  // Gives up ownership of the descriptor.
  int Release();

private:
  void Close();

  int FFd = -1;
  uint64_t FSize = 0;
  int64_t FModified = 0;
  uint64_t FInode = 0;
};

// Flags for opening a document: a FIFO put in a file's place never blocks
// the opener, and on regular files O_NONBLOCK changes nothing.
int DocumentOpenFlags();

}  // namespace tarvel
