// The answer to a request that is made away from the I/O thread, in steps:
// work that runs on the workers, and between two steps maybe a wait for a
// session store, whose reply comes on a thread of the store's own. No
// thread sits idle through such a wait.
//
// Any step may answer; the first answer is the one sent. A request whose
// steps have all ended without one is answered 500, so its suspended
// connection always resumes.
#pragma once

#include <functional>
#include <memory>

#include "core/response_sender.h"

namespace tarvel {

class TDeferredAnswer;
using TDeferred = std::shared_ptr<TDeferredAnswer>;

class TDeferredAnswer {
public:
  using TStep = std::function<void(const TDeferred& Request)>;

  virtual ~TDeferredAnswer() = default;
  // Runs Step on a worker: at once when called on one, else queued (a
  // full queue answers 503 with Retry-After). What Step throws is logged
  // and answered 500.
  virtual void OnWorker(TStep Step) = 0;
  // Hands Answer to the client; answers after the first are dropped.
  // Error pages are applied here, so an answer that may need one (a
  // core error) is given on a worker.
  virtual void Answer(TOutgoing Answer) = 0;
};

}  // namespace tarvel
