// Runs every script below scripts/ through bin/webscript and compares with
// what the script's trailing comments expect:
//   // args: --mode asp        command-line options before the file name
//   // out: 'text'#13#10       output 0, as script literals; lines join up
//   // err: RUNTIME ERROR: ... one line of standard error, in order
//   // exit: 2                 the exit status (0 when not given)
// Each script runs in the scripts folder under its relative name, so the
// paths in messages do not depend on where the tree lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCasesDir = WEBSCRIPT_CASES_DIR;

struct TExpectation {
  std::vector<std::string> Args;
  std::string Out;
  std::string Err;
  int Exit = 0;
};

// 'text' with '' for an apostrophe, and #n for the character n, in any
// sequence; blanks between the parts are ignored.
std::string ParseLiteral(const std::string& literal) {
  std::string out;
  for (size_t i = 0; i < literal.size();) {
    if (literal[i] == ' ') {
      ++i;
    } else if (literal[i] == '#') {
      size_t end = literal.find_first_not_of("0123456789", i + 1);
      out += char(std::stoi(literal.substr(i + 1, end - i - 1)));
      i = end == std::string::npos ? literal.size() : end;
    } else if (literal[i] == '\'') {
      for (++i; i < literal.size(); ++i) {
        if (literal[i] != '\'') {
          out += literal[i];
        } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
          out += literal[++i];
        } else {
          break;
        }
      }
      ++i;
    } else {
      ADD_FAILURE() << "bad literal: " << literal;
      break;
    }
  }
  return out;
}

TExpectation ReadExpectation(const fs::path& file) {
  TExpectation e;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 3, "// ") != 0) continue;
    std::string rest = line.substr(start + 3);
    size_t colon = rest.find(':');
    std::string key = rest.substr(0, colon), value = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "args") {
      std::istringstream words(value);
      e.Args.insert(e.Args.end(), std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    } else if (key == "out") {
      e.Out += ParseLiteral(value);
    } else if (key == "err") {
      e.Err += value + "\n";
    } else if (key == "exit") {
      e.Exit = std::stoi(value);
    }
  }
  return e;
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kCasesDir))
    if (entry.path().extension() == ".ws") names.push_back(fs::relative(entry.path(), kCasesDir).string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenScript : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScript, RunsAsItsCommentsSay) {
  TExpectation e = ReadExpectation(kCasesDir / GetParam());
  std::vector<std::string> args = e.Args;
  args.push_back(GetParam());
  TToolRun run = RunWebscript(args, "", kCasesDir.string());
  EXPECT_EQ(run.Out, e.Out);
  EXPECT_EQ(run.Err, e.Err);
  EXPECT_EQ(run.Status, e.Exit);
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).replace_extension().string();
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenScript, ::testing::ValuesIn(CaseNames()), TestName);

}  // namespace
}  // namespace tarvel::testing
