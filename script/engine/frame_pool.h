// Scratch space for calls made outside a call node's own frame (nested use
// of one node, the object bridge), taken and given back like a stack.
#pragma once

#include <memory>
#include <vector>

#include "script/engine/call_frame.h"

namespace tarvel {

class TFramePool {
public:
  // A frame from the pool for the length of one call.
  class TLease {
  public:
    explicit TLease(TFramePool& pool) : Pool_(pool), Frame_(pool.Take()) {}
    ~TLease() { Pool_.Frames_.push_back(std::move(Frame_)); }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TCallFrame& Frame() { return *Frame_; }

  private:
    TFramePool& Pool_;
    std::unique_ptr<TCallFrame> Frame_;
  };

private:
  std::unique_ptr<TCallFrame> Take() {
    std::unique_ptr<TCallFrame> frame;
    if (Frames_.empty()) {
      frame = std::make_unique<TCallFrame>();
    } else {
      frame = std::move(Frames_.back());
      Frames_.pop_back();
    }
    // A pooled frame may have served a function that has since been freed
    // and whose address a new one now has.
    frame->Invalidate();
    return frame;
  }

  std::vector<std::unique_ptr<TCallFrame>> Frames_;
};

}  // namespace tarvel
