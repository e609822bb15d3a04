/*
 * Tests a password file by writing real crypt hashes to a temporary file, loading it and asking
 * for users and passwords. The fixture collects the lines that loading logs, so a test can check
 * both who gets in and what was reported. A count of computed hashes shows when a check was
 * answered from memory.
 */
#include <gtest/gtest.h>

#include <crypt.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/password_file.h"

namespace tarvel {
namespace {

std::string Hash(const char* Password, const char* Scheme, unsigned long Cost) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // With no random bytes passed in, the library draws its own, so each call gets a new salt. Cost
  // depends on the scheme: 1000 means rounds for "$6$", while 4 means 2^4 = 16 for "$2b$".
  crypt_gensalt_rn(Scheme, Cost, nullptr, 0, salt, sizeof salt);
  crypt_data data{};
  return crypt_r(Password, salt, &data);
}

class core_PasswordFile : public ::testing::Test {
protected:
  void Load(const std::string& Text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Users reads it.
    std::ofstream(FileName) << Text;
    Users.Load(FileName, [this](const std::string& Line, int32_t) { Logged.push_back(Line); });
  }
  void TearDown() override { std::remove(FileName.c_str()); }

  std::string FileName = ::testing::TempDir() + "core_password_file_" + std::to_string(getpid());
  TPasswordFile Users;
  std::vector<std::string> Logged;
};

TEST_F(core_PasswordFile, CryptHashesVerifyOnlyTheirOwnPassword) {
  // The comment, the blank line and the "\r\n" ending must pass without a log line, and the
  // carriage return must not become part of the hash.
  Load("# users\n\n"
       "sha:" + Hash("one", "$6$", 1000) + "\n"
       "sha256:" + Hash("two", "$5$", 1000) + "\r\n"
       "yes:" + Hash("three", "$y$", 1) + "\n"
       "blow:" + Hash("four", "$2b$", 4) + "\n"
       "blowy:" + Hash("five", "$2y$", 4) + "\n");
  EXPECT_TRUE(Logged.empty()) << Logged.front();
  EXPECT_EQ(Users.Count(), 5u);
  EXPECT_TRUE(Users.Verify("sha", "one"));
  EXPECT_TRUE(Users.Verify("sha256", "two"));
  EXPECT_TRUE(Users.Verify("yes", "three"));
  EXPECT_TRUE(Users.Verify("blow", "four"));
  EXPECT_TRUE(Users.Verify("blowy", "five"));
  EXPECT_FALSE(Users.Verify("sha", "two"));
  EXPECT_FALSE(Users.Verify("sha", ""));
  EXPECT_FALSE(Users.Verify("SHA", "one")) << "user names are exact";
  EXPECT_FALSE(Users.Verify("nobody", "one"));
  // These are five bytes with a zero after "one"; a check that stopped at the zero would accept
  // them.
  EXPECT_FALSE(Users.Verify("sha", std::string("one\0x", 5)));
}

TEST_F(core_PasswordFile, EveryOtherFormIsRefusedWithTheFileAndLine) {
  Load("plain:secret\n"
       "md5:$1$abcdefgh$0123456789abcdefghijkl\n"
       "des:abJnggxhB/yWI\n"
       "broken:$6$\n"
       "no colon here\n"
       ":$6$rounds=1000$salt$hash\n"
       "ok:" + Hash("pw", "$6$", 1000) + "\n"
       "ok:" + Hash("other", "$6$", 1000) + "\n");
  const int lines[] = {1, 2, 3, 4, 5, 6, 8};
  // An ASSERT, since the loop and the checks below index Logged by position.
  ASSERT_EQ(Logged.size(), std::size(lines));
  for (size_t i = 0; i < Logged.size(); ++i)
    EXPECT_EQ(Logged[i].rfind("Password file " + FileName + " line " + std::to_string(lines[i]) + ": ", 0), 0u)
        << Logged[i];
  EXPECT_NE(Logged[0].find("plain text is never accepted"), std::string::npos);
  EXPECT_EQ(Logged[0].find("secret"), std::string::npos) << "a password never reaches the log";
  EXPECT_FALSE(Users.Verify("plain", "secret"));
  EXPECT_TRUE(Users.Verify("ok", "pw")) << "the first entry of a user counts";
}

// The slow hash is what a client pays per request; count how often it runs.
TEST_F(core_PasswordFile, AVerifiedPairIsHashedOnceAndUnknownUsersCostAHashToo) {
  Load("sha:" + Hash("one", "$6$", 1000) + "\n");
  // The first success costs one hash and the other four are answered from memory. Three wrong
  // passwords then add three, giving 4, and the unknown user makes it 5.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Users.Verify("sha", "one"));
  EXPECT_EQ(Users.HashesComputed(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Users.Verify("sha", "wrong"));
  EXPECT_EQ(Users.HashesComputed(), 4u) << "failures are never remembered";
  EXPECT_FALSE(Users.Verify("nobody", "one"));
  EXPECT_EQ(Users.HashesComputed(), 5u) << "an unknown user is hashed like a known one";
  EXPECT_FALSE(Users.Verify("sha", std::string("one\0", 4))) << "the pair's digest does not match a neighbour";
  Load("sha:" + Hash("two", "$6$", 1000) + "\n");
  EXPECT_FALSE(Users.Verify("sha", "one")) << "a new file forgets what verified before";
  EXPECT_TRUE(Users.Verify("sha", "two"));
}

TEST_F(core_PasswordFile, AMissingFileIsLoggedAndLetsNobodyIn) {
  // Calls Users directly, because the fixture's Load would create the file first.
  Users.Load(FileName + ".missing", [this](const std::string& Line, int32_t) { Logged.push_back(Line); });
  ASSERT_EQ(Logged.size(), 1u);
  EXPECT_NE(Logged[0].find(FileName + ".missing"), std::string::npos);
  EXPECT_EQ(Users.Count(), 0u);
}

}  // namespace
}  // namespace tarvel
