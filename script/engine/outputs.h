// The output texts of a run. A script writes into the active one and may
// add more; number 0 becomes the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

class TOutputs {
public:
  TOutputs() { Reset(); }

  // One empty output, the active one: how every run starts.
  void Reset();
  // No output at all (the engine is being torn down).
  void Clear() { Items_.clear(); }

  void Send(std::string_view text) { Items_[size_t(Active_)] += text; }
  void SendLn(std::string_view text);
  // Adds an empty output and returns its index.
  int Add();
  // Each raises ERTE "Invalid Output index: <i>. Should be >= 0 and <
  // <count>" for an index outside the list.
  void SetActive(int index);
  const std::string& Get(int index) const;
  // The output for appending in place.
  std::string& Text(int index);
  // The output's text, moved out (the output is left empty). The next
  // Reset makes room for as much at once, so a page that is served again
  // and again builds its text without growing it step by step.
  std::string Take(int index);

  int ActiveIndex() const { return Active_; }
  int Count() const { return static_cast<int>(Items_.size()); }

private:
  void CheckIndex(int index) const;

  std::vector<std::string> Items_;
  int Active_ = 0;
  size_t SizeHint_ = 0;  // the size of the last output taken
};

}  // namespace tarvel
