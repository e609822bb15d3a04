// Turning the engine's answer into the HTTP library's response, queueing
// it, and writing the access log line for it.
#pragma once

#include <microhttpd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kept_file.h"
#include "core/request_context.h"
#include "core/site.h"

namespace tarvel {

struct TOutgoing {
  int Status = 200;
  std::string ContentType;
  std::string Body;
  int FileFd = -1;  // when not -1, the body is FileSize bytes of this file from FileOffset (owned)
  uint64_t FileSize = 0;
  uint64_t FileOffset = 0;
  std::shared_ptr<const std::string> Shared;  // when set, the body: a file kept in memory
  // When set, the whole answer: a kept file with its ready response (Whole),
  // queued as it is; Body, Headers and ContentType stay empty.
  std::shared_ptr<const TKeptFile> Kept;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string User;            // the verified user, for the access log
  bool BasicChallenge = false;  // a 401 that asks for Basic credentials
  bool CoreError = false;       // an error the core answers itself, which [ErrorPages] may dress

  TOutgoing() = default;
  ~TOutgoing();
  TOutgoing(TOutgoing&& Other) noexcept;
  TOutgoing& operator=(TOutgoing&&) = delete;
};

// An answer made by the engine itself: the status and, as plain text, its
// text from the status table.
TOutgoing StatusResponse(int Status);
// A redirect to Location.
TOutgoing Redirect(int Status, const std::string& Location);

// The library's response for Answer, taking over its body; null when the
// library cannot make one. Closing adds "Connection: close".
MHD_Response* MakeResponse(TOutgoing& Answer, bool Closing);

// Queues Answer. Closing asks the client to close the connection after it
// (the server is stopping).
MHD_Result SendResponse(MHD_Connection* Connection, TRequestContext& Context, TOutgoing& Answer,
                        TSite& Site, bool Closing);

}  // namespace tarvel
