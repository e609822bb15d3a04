// The users that HTTP Basic credentials are checked against: a file of
// "name:hash" lines, the hashes in a crypt(3) scheme that is slow by design
// (bcrypt "$2y$"/"$2b$", sha-crypt "$5$"/"$6$", yescrypt "$y$"). A line in
// any other form, plain text above all, is refused with a log line naming
// the file and the line; blank lines and lines starting with "#" are notes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvel {

class TPasswordFile {
public:
  using TLogProc = std::function<void(const std::string& Text, int32_t Level)>;

  // Replaces the users with those of FileName, and forgets every verified
  // pair; problems go to Log.
  void Load(const std::string& FileName, const TLogProc& Log);
  // True when User is known and Password matches the stored hash. A pair
  // that verified within the last minute is taken from memory, so a client
  // that sends its credentials with every request pays the slow hash once;
  // an unknown user costs as much as a known one, so the time taken does
  // not tell which names exist. Safe to call from many threads at once.
  bool Verify(std::string_view User, std::string_view Password) const;
  size_t Count() const { return FHashes.size(); }
  // How many slow hashes Verify has computed.
  uint64_t HashesComputed() const { return FHashesComputed.load(); }

private:
  using TClock = std::chrono::steady_clock;
  bool AddLine(const std::string& Line, std::string& Problem);
  bool SlowVerify(const std::string& Hash, std::string_view Password) const;
  // A digest of the pair under a key of this process, so memory never holds
  // a password.
  std::string PairKey(std::string_view User, std::string_view Password) const;

  std::unordered_map<std::string, std::string> FHashes;  // user -> hash
  std::string FDecoyHash;  // a known user's hash, checked for unknown users
  std::string FCacheKey;   // random bytes mixed into every pair digest
  mutable std::mutex FVerifiedLock;  // guards FVerified
  mutable std::unordered_map<std::string, TClock::time_point> FVerified;  // pair digest -> expiry
  mutable std::atomic<uint64_t> FHashesComputed{0};
};

}  // namespace tarvel
