// The users that HTTP Basic credentials are checked against: a file of
// "name:hash" lines, the hashes in a crypt(3) scheme that is slow by design
// (bcrypt "$2y$"/"$2b$", sha-crypt "$5$"/"$6$", yescrypt "$y$"). A line in
// any other form, plain text above all, is refused with a log line naming
// the file and the line; blank lines and lines starting with "#" are notes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvel {

class TPasswordFile {
public:
  using TLogProc = std::function<void(const std::string& Text, int32_t Level)>;

  // Replaces the users with those of FileName; problems go to Log.
  void Load(const std::string& FileName, const TLogProc& Log);
  // True when User is known and Password matches the stored hash.
  bool Verify(std::string_view User, std::string_view Password) const;
  size_t Count() const { return FHashes.size(); }

private:
  bool AddLine(const std::string& Line, std::string& Problem);

  std::unordered_map<std::string, std::string> FHashes;  // user -> hash
};

}  // namespace tarvel
