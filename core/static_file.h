// A file the engine is about to send or hand to an extension, held open
// from the moment it was found inside the document root, so that nothing
// can be swapped in between the check and the reading. A file the root
// recognised without opening it (TDocumentRoot) is opened, the safe way,
// only when something reads it.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

class TDocumentRoot;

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
  // A file not opened yet: Root opens Relative when the file is read or
  // released, and what it finds then replaces the size, time and inode.
  void Defer(const TDocumentRoot* Root, std::string Relative, uint64_t Size, int64_t Modified, uint64_t Inode);
  uint64_t Size() const { return FSize; }
  int64_t Modified() const { return FModified; }
  uint64_t Inode() const { return FInode; }
  // The whole file. Raises Exception "Cannot read file: <reason>".
  std::string ReadAll() const;
  // Gives up ownership of the descriptor; -1 when a deferred file can no
  // longer be opened.
  int Release();
  // Opens a deferred file; false when it is gone from the root.
  bool Ensure() const;

private:
  void Close();

  // Mutable: a deferred file is opened by its first read.
  mutable int FFd = -1;
  mutable uint64_t FSize = 0;
  mutable int64_t FModified = 0;
  mutable uint64_t FInode = 0;
  mutable const TDocumentRoot* FRoot = nullptr;  // set while deferred
  std::string FRelative;
};

// Flags for opening a document: a FIFO put in a file's place never blocks
// the opener, and on regular files O_NONBLOCK changes nothing.
int DocumentOpenFlags();

}  // namespace tarvel
