// A small file kept in memory, with what answering it whole does not
// change from one request to the next: its validators and a complete
// response (body and fixed headers) built once. The HTTP library counts a
// response's references, so the one response is queued on any number of
// connections at once, and lives on while one of them still sends it after
// the entry has gone.
#pragma once

#include <microhttpd.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tarvel {

struct TKeptFile {
  TKeptFile() = default;
  ~TKeptFile();
  TKeptFile(const TKeptFile&) = delete;
  TKeptFile& operator=(const TKeptFile&) = delete;

  std::shared_ptr<const std::string> Data;
  int64_t Modified = 0;  // the version it was read from: modification time (ns) and inode
  uint64_t Inode = 0;
  std::string Tag;           // ETag
  std::string LastModified;  // as an HTTP date
  MHD_Response* Whole = nullptr;  // the 200 with the whole file, or null; one reference owned
};

}  // namespace tarvel
