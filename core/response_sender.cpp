/*
 * Turns a TOutgoing into a library response, queues it, then counts and logs it. The body comes
 * from one of four sources, tried in a fixed order: a kept file, a descriptor, shared bytes, or
 * the Body string. Making a response moves the body out of the answer, so its size is taken
 * beforehand, while status and user stay readable for the log. A kept file's ready response is
 * queued directly when nothing has to be added to it.
 */
#include "core/response_sender.h"

#include <unistd.h>

#include <ctime>

namespace tarvel {

namespace {

constexpr const char* kRealm = "Tarvel";

// Called once per header; returning the result of the add ends the iteration at the first header
// that cannot be added.
MHD_Result CopyHeader(void* Target, MHD_ValueKind, const char* Name, const char* Value) {
  return MHD_add_response_header(static_cast<MHD_Response*>(Target), Name, Value);
}

MHD_Response* CreateResponse(TOutgoing& Answer) {
  if (Answer.Kept) {
    // A kept file's response that needs a header of this connection's own:
    // a copy, with the bytes shared.
    std::shared_ptr<const TKeptFile> kept = std::move(Answer.Kept);
    // Kept is empty by now, so the call below does not come back here but takes the Shared branch.
    // The local pointer keeps Whole alive while its headers are copied.
    Answer.Shared = kept->Data;
    MHD_Response* response = CreateResponse(Answer);
    if (response) MHD_get_response_headers(kept->Whole, CopyHeader, response);
    return response;
  }
  if (Answer.FileFd >= 0) {
    MHD_Response* response = MHD_create_response_from_fd_at_offset64(Answer.FileSize, Answer.FileFd, Answer.FileOffset);
    // Cleared only on success: if no response was made, the descriptor stays in Answer and its
    // destructor closes it.
    if (response) Answer.FileFd = -1;  // the response closes it now
    return response;
  }
  if (Answer.Shared) {
    // The response holds on to the bytes until it is sent, however long
    // that takes and whatever the cache does meanwhile.
    auto* held = new std::shared_ptr<const std::string>(std::move(Answer.Shared));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        (*held)->size(), const_cast<char*>((*held)->data()),
        [](void* data) { delete static_cast<std::shared_ptr<const std::string>*>(data); }, held);
    if (!response) delete held;
    return response;
  }
  // Moved to the heap because the library reads the bytes after Answer is gone. The callback frees
  // the string with the response; without a response it is freed here.
  auto* body = new std::string(std::move(Answer.Body));
  MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
      body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); }, body);
  if (!response) delete body;
  return response;
}

void AddHeaders(MHD_Response* Response, const TOutgoing& Answer, bool Closing) {
  if (!Answer.ContentType.empty())
    MHD_add_response_header(Response, MHD_HTTP_HEADER_CONTENT_TYPE, Answer.ContentType.c_str());
  for (const auto& [name, value] : Answer.Headers)
    MHD_add_response_header(Response, name.c_str(), value.c_str());
  if (Closing) MHD_add_response_header(Response, MHD_HTTP_HEADER_CONNECTION, "close");
}

// Tests the sources in the same order as CreateResponse, so the size is that of the body really
// sent. Call it before the response is made, which empties Shared and Body.
uint64_t BodySize(const TOutgoing& Answer) {
  if (Answer.Kept) return Answer.Kept->Data->size();
  return Answer.FileFd >= 0 ? Answer.FileSize : Answer.Shared ? Answer.Shared->size() : Answer.Body.size();
}

void LogAccess(MHD_Connection* Connection, const TRequestContext& Context, const TOutgoing& Answer,
               uint64_t Bytes, TSite& Site) {
  if (!Site.AccessLog.Enabled()) return;
  TAccessEntry entry;
  entry.RemoteIP = Context.ClientIP;
  entry.User = Answer.User;
  entry.RequestLine = Context.Method + " " + Context.RawURI + " " + Context.Version;
  entry.Status = Answer.Status;
  entry.Bytes = Context.Method == "HEAD" ? 0 : Bytes;
  entry.Referer = HeaderValue(Connection, MHD_HTTP_HEADER_REFERER);
  entry.UserAgent = HeaderValue(Connection, MHD_HTTP_HEADER_USER_AGENT);
  entry.Time = std::time(nullptr);
  Site.AccessLog.Write(entry);
}

}  // namespace

TOutgoing::~TOutgoing() {
  if (FileFd >= 0) close(FileFd);
}

// The source's descriptor becomes -1, so only one of the two destructors closes the file.
TOutgoing::TOutgoing(TOutgoing&& Other) noexcept
    : Status(Other.Status),
      ContentType(std::move(Other.ContentType)),
      Body(std::move(Other.Body)),
      FileFd(std::exchange(Other.FileFd, -1)),
      FileSize(Other.FileSize),
      FileOffset(Other.FileOffset),
      Shared(std::move(Other.Shared)),
      Kept(std::move(Other.Kept)),
      Headers(std::move(Other.Headers)),
      User(std::move(Other.User)),
      BasicChallenge(Other.BasicChallenge),
      CoreError(Other.CoreError) {}

TOutgoing StatusResponse(int Status) {
  TOutgoing answer;
  answer.Status = Status;
  answer.ContentType = "text/plain";
  answer.Body = std::string(StatusText(Status));
  // A 302 made through Redirect is therefore no error, while a 404 or 503 is.
  answer.CoreError = Status >= 400;
  return answer;
}

TOutgoing Redirect(int Status, const std::string& Location) {
  TOutgoing answer = StatusResponse(Status);
  answer.Headers.emplace_back(MHD_HTTP_HEADER_LOCATION, Location);
  return answer;
}

MHD_Response* MakeResponse(TOutgoing& Answer, bool Closing) {
  MHD_Response* response = CreateResponse(Answer);
  if (response) AddHeaders(response, Answer, Closing);
  return response;
}

MHD_Result SendResponse(MHD_Connection* Connection, TRequestContext& Context, TOutgoing& Answer,
                        TSite& Site, bool Closing) {
  uint64_t bytes = BodySize(Answer);
  // The kept response is shared, so it is queued without being changed; the
  // library holds its own reference while sending it.
  bool shared = Answer.Kept && Answer.Kept->Whole && !Closing && !Answer.BasicChallenge;
  // Closing and a Basic challenge each add a header, which must not end up in a response that
  // other connections use, so those cases get their own copy.
  MHD_Response* response = shared ? Answer.Kept->Whole : MakeResponse(Answer, Closing);
  if (!response) return MHD_NO;
  MHD_Result queued = Answer.BasicChallenge
                          ? MHD_queue_basic_auth_fail_response(Connection, kRealm, response)
                          : MHD_queue_response(Connection, static_cast<unsigned>(Answer.Status), response);
  // Gives up only this function's reference; a queued response lives on until it is sent. The kept
  // one belongs to its TKeptFile and is not released here.
  if (!shared) MHD_destroy_response(response);
  Context.Answered = true;
  // An answer that could not be queued is neither counted nor logged, though Context is already
  // marked as answered.
  if (queued != MHD_YES) return queued;
  Site.Counters.Answered(Answer.Status, Context.Method == "HEAD" ? 0 : bytes);
  LogAccess(Connection, Context, Answer, bytes, Site);
  return queued;
}

}  // namespace tarvel
