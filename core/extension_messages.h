// What an extension said through Server->Log while the core was calling it
// on this thread. The extensions log their failures at debug level, which
// the default LogLevel drops; the core keeps the last message so that a 500
// can be reported at error level with the extension's own words.
#pragma once

#include <string>

namespace tarvel {

// Collects the messages logged on the constructing thread until it is
// destroyed. One per extension call; calls do not nest.
class TExtensionMessages {
public:
  TExtensionMessages();
  ~TExtensionMessages();
  TExtensionMessages(const TExtensionMessages&) = delete;
  TExtensionMessages& operator=(const TExtensionMessages&) = delete;

  // The last message logged during the call; empty when there was none.
  const std::string& Last() const { return FLast; }

  // Called for every line an extension logs; kept only on a thread that
  // is inside an extension call.
  static void Note(const std::string& Text);

private:
  std::string FLast;
};

}  // namespace tarvel
