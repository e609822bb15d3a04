// The folder documents are served from, and the mapping of a decoded
// Document path onto a file inside it. A symbolic link that leads out of
// the root is treated as if the file did not exist.
//
// A file is found by opening it relative to the root with the kernel
// refusing any step outside it (openat2 with RESOLVE_BENEATH). What that
// cannot decide (an absolute link, which may still point inside, or a
// kernel without openat2) is settled by resolving the real path and
// checking that it lies inside the root.
//
// A file found that way is remembered with its identity: device, inode,
// size, modification and change times. The next request for the same path
// costs one stat, and while the stat shows that identity unchanged the
// file is the one already found inside the root (a rename, a new link or
// a change of mode or owner moves its change time), so it is handed on
// unopened: what is answered from memory was read through a safe open,
// and anything read from the file itself is read through a safe open made
// then. Only files small enough to be answered from memory are remembered:
// a larger one is read for every request anyway.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/static_file.h"

namespace tarvel {

struct TResolvedDocument {
  enum TKind {
    Missing,        // nothing servable at that path
    File,           // a regular file inside the root, in Opened (open, or opened when read)
    DirectoryPath,  // a folder asked for without its trailing "/"
  };
  TKind Kind = Missing;
  std::string Path;     // the file's path, for its suffix and the logs
  TStaticFile Opened;
};

class TDocumentRoot {
public:
  // Raises Exception "Document root <folder> is not a folder" when Folder
  // does not lead to one. Files up to KnownFileSize bytes are remembered.
  explicit TDocumentRoot(const std::string& Folder, int32_t KnownFileSize = 0);
  ~TDocumentRoot();
  TDocumentRoot(const TDocumentRoot&) = delete;
  TDocumentRoot& operator=(const TDocumentRoot&) = delete;

  const std::string& Folder() const { return FFolder; }  // real path, ending with "/"

  // A Document ending with "/" names a folder and gives its first existing
  // Index file.
  TResolvedDocument Resolve(const std::string& Document, const std::vector<std::string>& Index) const;
  // Opens Relative (a path below the root without leading "/") the safe way
  // into File; false when it is not a regular file inside the root.
  bool Reopen(const std::string& Relative, TStaticFile& File) const;

private:
  enum class TFound { Nothing, RegularFile, Folder };
  // What makes a file the same file as when it was found.
  struct TIdentity {
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t Modified = 0, Changed = 0;  // nanoseconds since 1970
    bool operator==(const TIdentity&) const = default;
  };
  static TIdentity IdentityOf(const struct stat& Info);
  // Relative as a file known from earlier, handed on unopened; or the safe
  // open of Find.
  TFound Find(const std::string& Relative, TStaticFile& File) const;
  bool FindKnown(const std::string& Relative, TStaticFile& File) const;
  TFound Open(const std::string& Relative, TStaticFile& File) const;
  // -1 when the kernel cannot decide; otherwise a descriptor or -2 for nothing.
  int OpenBeneath(const std::string& Relative) const;
  TFound FindByRealPath(const std::string& Relative, TStaticFile& File, TIdentity& Identity) const;
  // Sorts an opened descriptor into file (kept in File) or folder (closed).
  static TFound Classify(int Fd, TStaticFile& File, TIdentity& Identity);
  void Remember(const std::string& Relative, const TIdentity& Identity) const;

  std::string FFolder;
  int FFolderFd = -1;  // the root, opened for lookups below it
  uint64_t FKnownFileSize = 0;
  // Files found inside the root, by relative path. Bounded: emptied when full.
  mutable std::shared_mutex FKnownLock;
  mutable std::unordered_map<std::string, TIdentity> FKnown;
};

}  // namespace tarvel
