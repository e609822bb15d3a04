// Client sessions in Redis, shared by every server of a site. A session is
// one hash, <Prefix><id>, with one field per variable (its name in lower
// case), that expires after SessionTimeout without use.
//
// Each request works on its own copy: Acquire loads the hash (and renews
// its expiry), the extension reads and writes the copy, and Keep writes
// back, in one transaction, only the variables this request changed. So
// two servers serving one session at once lose no write to different
// variables, and a variable both change ends with the value written back
// last. A session whose last variable is removed is gone.
#pragma once

#include <chrono>
#include <string>

#include "core/redis_pool.h"
#include "core/sessions.h"

namespace tarvel {

class TRedisSessionStore final : public TSessions {
public:
  TRedisSessionStore(const TRedisSettings& Settings, std::string Prefix, int32_t TimeoutSeconds);

  TLookup Acquire(std::string_view CookieId) override;
  TKept Keep(const TLookup& Lookup) override;
  // Counts the keys under the prefix, which walks them all: for the status page only.
  std::optional<size_t> Count() override;

private:
  std::vector<TRedisReply> Exchange(const std::vector<TRedisCommand>& Commands);
  std::string Key(const std::string& Id) const { return FPrefix + Id; }

  TRedisPool FPool;
  const std::string FPrefix;
  const std::string FTimeoutMs;  // as PEXPIRE takes it
};

}  // namespace tarvel
