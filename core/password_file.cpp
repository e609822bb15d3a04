/*
 * Loads name:hash lines into a table and checks logins against it with crypt_r. Verify first looks
 * for the pair's digest among those recently verified, and only on a miss computes the slow hash
 * and, if it matches, stores the digest. The mutex guards the verified pairs alone; the user
 * table, decoy hash and digest key are read without it, so Load must not overlap with Verify.
 */
#include "core/password_file.h"

#include <crypt.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace tarvel {

namespace {

constexpr std::string_view kSchemes[] = {"$2y$", "$2b$", "$5$", "$6$", "$y$"};

bool KnownScheme(const std::string& Hash) {
  for (std::string_view scheme : kSchemes)
    if (Hash.compare(0, scheme.size(), scheme) == 0) return true;
  return false;
}

// One of the schemes above, with settings the library takes, and a whole
// hash: hashing anything with it gives a text as long as the hash itself.
bool AcceptedHash(const std::string& Hash) {
  if (!KnownScheme(Hash)) return false;
  int check = crypt_checksalt(Hash.c_str());
  if (check != CRYPT_SALT_OK && check != CRYPT_SALT_METHOD_LEGACY) return false;
  // On the heap because crypt_data is tens of kilobytes, a lot for a thread's stack.
  auto data = std::make_unique<crypt_data>();
  const char* probe = crypt_r("", Hash.c_str(), data.get());
  // A result starting with "*" is the library's failure mark. The length test catches a cut-off
  // hash, which can still serve as a salt but would match no password.
  return probe && *probe != '*' && std::strlen(probe) == Hash.size();
}

// Compares every byte, so the time taken does not tell how much matched.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// How long a verified pair is taken from memory, and how many are kept.
constexpr auto kVerifiedFor = std::chrono::seconds(60);
constexpr size_t kMaxVerified = 4096;

std::string RandomBytes(size_t Count) {
  std::string bytes(Count, '\0');
  size_t done = 0;
  while (done < Count) {
    // getrandom may be interrupted or return fewer bytes than asked, so the rest is requested
    // again.
    ssize_t n = getrandom(bytes.data() + done, Count - done, 0);
    if (n > 0) done += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace

void TPasswordFile::Load(const std::string& FileName, const TLogProc& Log) {
  FHashes.clear();
  FDecoyHash.clear();
  FCacheKey = RandomBytes(32);
  {
    std::lock_guard<std::mutex> hold(FVerifiedLock);
    FVerified.clear();
  }
  std::ifstream in(FileName);
  // The table is already empty here, so Verify refuses everyone.
  if (!in) {
    Log("Cannot open password file " + FileName + "; no user can log in", 3);
    return;
  }
  std::string line, problem;
  for (int number = 1; std::getline(in, line); ++number) {
    // For files with CRLF line ends: a "\r" left on the hash would make its length wrong.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!AddLine(line, problem))
      Log("Password file " + FileName + " line " + std::to_string(number) + ": " + problem, 3);
  }
}

bool TPasswordFile::AddLine(const std::string& Line, std::string& Problem) {
  if (Line.empty() || Line[0] == '#') return true;
  std::string::size_type colon = Line.find(':');
  if (colon == 0 || colon == std::string::npos) {
    Problem = "not a name:hash line; ignored";
    return false;
  }
  std::string user = Line.substr(0, colon), hash = Line.substr(colon + 1);
  if (!AcceptedHash(hash)) {
    Problem = "the password of " + user +
              " is not a bcrypt, sha-crypt or yescrypt hash (plain text is never accepted); ignored";
    return false;
  }
  if (!FHashes.emplace(user, hash).second) {
    Problem = "user " + user + " is listed again; the first entry counts";
    return false;
  }
  // The first accepted hash becomes the decoy, so one exists whenever the table is not empty.
  if (FDecoyHash.empty()) FDecoyHash = hash;
  return true;
}

bool TPasswordFile::Verify(std::string_view User, std::string_view Password) const {
  // crypt_r reads a C string, so a password with a NUL inside would be checked only up to that
  // NUL.
  if (FHashes.empty() || Password.find('\0') != std::string_view::npos) return false;
  std::string key = PairKey(User, Password);
  TClock::time_point now = TClock::now();
  {
    std::lock_guard<std::mutex> hold(FVerifiedLock);
    auto cached = FVerified.find(key);
    // A hit does not extend the expiry, so even a busy client's pair is hashed again after 60
    // seconds.
    if (cached != FVerified.end() && cached->second > now) return true;
  }
  auto it = FHashes.find(std::string(User));
  bool known = it != FHashes.end();
  // SlowVerify stands first so that it runs for unknown users too. The test of known after it
  // refuses an unknown name even when the password happens to match the decoy.
  if (!SlowVerify(known ? it->second : FDecoyHash, Password) || !known) return false;
  std::lock_guard<std::mutex> hold(FVerifiedLock);
  // Emptying the whole map bounds its size simply; the pairs lost just cost one slow hash each at
  // their next login.
  if (FVerified.size() >= kMaxVerified) FVerified.clear();
  FVerified[key] = now + kVerifiedFor;
  return true;
}

bool TPasswordFile::SlowVerify(const std::string& Hash, std::string_view Password) const {
  ++FHashesComputed;
  auto data = std::make_unique<crypt_data>();
  const char* result = crypt_r(std::string(Password).c_str(), Hash.c_str(), data.get());
  return result && SameBytes(result, Hash);
}

std::string TPasswordFile::PairKey(std::string_view User, std::string_view Password) const {
  std::string text = FCacheKey;
  // The NUL keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise give the
  // same text.
  text.append(User).append(1, '\0').append(Password);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  // The text holds the plain password; explicit_bzero is used because a plain memset before
  // destruction may be optimised away.
  explicit_bzero(text.data(), text.size());
  return std::string(reinterpret_cast<char*>(digest), size);
}

}  // namespace tarvel
