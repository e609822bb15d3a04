// The handle table of an engine: host objects that function libraries hand
// to scripts as small integers (an open file, for example). The table owns
// them; a closed handle leaves an empty slot that the next object takes.
#pragma once

#include <memory>
#include <vector>

namespace tarvel {

class TwsObject {
public:
  virtual ~TwsObject();
  bool AutoFree = false;  // freed by the engine at the end of each run
};

class TwsHandles {
public:
  // Takes ownership; the handle is the first empty slot or a new one.
  int Add(std::unique_ptr<TwsObject> object);
  // Raises ERTE "Invalid Handle." / "Handle Closed.".
  TwsObject* Get(int handle) const;
  // Frees the object; an empty slot is left alone; a handle outside the
  // table raises EStringListError.
  void Close(int handle);
  int Count() const { return static_cast<int>(Items_.size()); }
  // At the end of a run: frees the objects marked AutoFree.
  void FreeAutoFree();
  void Clear() { Items_.clear(); }

private:
  std::vector<std::unique_ptr<TwsObject>> Items_;  // an empty slot is null
};

}  // namespace tarvel
