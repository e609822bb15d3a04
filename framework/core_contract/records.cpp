/*
 * Carries out the small operations of the shared records: level labels, log forwarding, locked
 * session values, and response fields that must change together.
 */
#include "framework/core_contract/records.h"

#include <array>

namespace tarvel {

std::string_view LogLevelLabel(int32_t Level) {
  static constexpr std::array<std::string_view, 9> kLabels = {
      " [emerg]  ", " [alert]  ", " [crit]   ", " [error]  ", " [warn]   ",
      " [notice] ", " [info]   ", " [debug]  ", "          "};
  return (Level >= 0 && Level <= 7) ? kLabels[Level] : kLabels[8];
}

void TIdHTTPServer::Log(const std::string& Text, int32_t Level) const {
  if (OnLog) OnLog(Text, Level);
}

// The result is built while the lock is held. A caller already holding ContentLock() must not come
// here, since one thread cannot lock a std::mutex twice.
std::string TIdHTTPSession::ReadValue(std::string_view Name) {
  std::lock_guard<std::mutex> hold(FContentLock);
  return FContent.Values(Name);
}

void TIdHTTPSession::WriteValue(std::string_view Name, std::string_view Value) {
  std::lock_guard<std::mutex> hold(FContentLock);
  FContent.SetValue(Name, Value);
}

void TIdHTTPResponseInfo::SetResponseNo(int32_t Code) {
  ResponseNo = Code;
  ResponseText = std::string(StatusText(Code));
}

void TIdHTTPResponseInfo::SetContentText(std::string Text) {
  ContentText = std::move(Text);
  ContentLength = static_cast<int32_t>(ContentText.size());
}

}  // namespace tarvel
