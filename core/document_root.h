// The folder documents are served from, and the mapping of a decoded
// Document path onto a file inside it. A symbolic link that leads out of
// the root is treated as if the file did not exist.
//
// The common case costs one system call: the file is opened relative to
// the root with the kernel refusing any step outside it (openat2 with
// RESOLVE_BENEATH). What that cannot decide (an absolute link, which may
// still point inside, or a kernel without openat2) is settled by resolving
// the real path and checking that it lies inside the root.
#pragma once

#include <string>
#include <vector>

#include "core/static_file.h"

namespace tarvel {

struct TResolvedDocument {
  enum TKind {
    Missing,        // nothing servable at that path
    File,           // a regular file inside the root, open in Opened
    DirectoryPath,  // a folder asked for without its trailing "/"
  };
  TKind Kind = Missing;
  std::string Path;     // the file's path, for its suffix and the logs
  TStaticFile Opened;
};

class TDocumentRoot {
public:
  // Raises Exception "Document root <folder> is not a folder" when Folder
  // does not lead to one.
  explicit TDocumentRoot(const std::string& Folder);
  ~TDocumentRoot();
  TDocumentRoot(const TDocumentRoot&) = delete;
  TDocumentRoot& operator=(const TDocumentRoot&) = delete;

  const std::string& Folder() const { return FFolder; }  // real path, ending with "/"

  // A Document ending with "/" names a folder and gives its first existing
  // Index file.
  TResolvedDocument Resolve(const std::string& Document, const std::vector<std::string>& Index) const;

private:
  enum class TFound { Nothing, RegularFile, Folder };
  // Opens Relative (a path below the root without leading "/").
  TFound Find(const std::string& Relative, TStaticFile& File) const;
  // -1 when the kernel cannot decide; otherwise a descriptor or -2 for nothing.
  int OpenBeneath(const std::string& Relative) const;
  TFound FindByRealPath(const std::string& Relative, TStaticFile& File) const;
  // Sorts an opened descriptor into file (kept in File) or folder (closed).
  static TFound Classify(int Fd, TStaticFile& File);

  std::string FFolder;
  int FFolderFd = -1;  // the root, opened for lookups below it
};

}  // namespace tarvel
