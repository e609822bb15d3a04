/*
 * Checks how the raw target of a request becomes a document path: the split at the question mark,
 * the single decoding of escapes and the refusal of paths that could climb out of the root.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/document_path.h"

namespace tarvel {
namespace {

TEST(core_DocumentPath, SegmentsAreDecodedOnceAndTidied) {
  struct {
    const char* Raw;
    const char* Document;
  } cases[] = {
      {"/", "/"},
      {"/a/b.html", "/a/b.html"},
      {"/a/b/", "/a/b/"},
      {"/a//b/./c", "/a/b/c"},
      {"/a/.", "/a/"},
      {"/%7Euser/x%20y.html", "/~user/x y.html"},
      {"/%252e%252e/x", "/%2e%2e/x"},  // decoded once only
      {"/a+b", "/a+b"},                // "+" is a space only in a query
      {"/...", "/..."},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeDocumentPath(c.Raw), std::optional<std::string>(c.Document)) << c.Raw;
}

TEST(core_DocumentPath, PathsThatCouldLeaveTheRootAreRefused) {
  // Dot segments are refused in plain and encoded form, even where the result would stay inside,
  // as in /a/../b. Encoded slashes, encoded zero bytes, broken escapes and targets without a
  // leading "/" are refused as well.
  const char* refused[] = {
      "",          "a/b",        "*",          "/..",          "/../x",       "/a/../b",
      "/%2e%2e/x", "/%2E%2e",    "/.%2e/x",    "/a%2fb",       "/a%2F..%2Fb", "/a%00b",
      "/a%",       "/a%2",       "/a%zz",      "/a/..",
  };
  for (const char* raw : refused) EXPECT_EQ(DecodeDocumentPath(raw), std::nullopt) << raw;
}

TEST(core_DocumentPath, TargetSplitsAtTheFirstQuestionMark) {
  EXPECT_EQ(TargetPath("/a?b?c"), "/a");
  EXPECT_EQ(TargetQuery("/a?b?c"), "b?c");
  EXPECT_EQ(TargetPath("/a"), "/a");
  EXPECT_EQ(TargetQuery("/a"), "");
}

}  // namespace
}  // namespace tarvel
