// Where the tests find what the build produced and the source tree.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tarvel::testing {

inline std::string EnvOrThrow(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
  return value;
}

// The build tree's root (ctest sets TARVEL_BUILD_DIR).
inline std::string BuildDir() { return EnvOrThrow("TARVEL_BUILD_DIR"); }
inline std::string SourceDir() { return EnvOrThrow("TARVEL_SOURCE_DIR"); }
// A loadable module of the product, e.g. BuiltModule("TrvNoid").
inline std::string BuiltModule(const std::string& name) { return BuildDir() + "/lib/tarvel/" + name + ".so"; }
// A module built only for the tests.
inline std::string TestModule(const std::string& name) { return BuildDir() + "/tests/modules/" + name + ".so"; }

}  // namespace tarvel::testing
