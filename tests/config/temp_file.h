// A file in a private temporary folder, removed with the folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tarvel::testing {

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-config-XXXXXX").string();
    FPath = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(FPath); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(std::string_view name) const { return (FPath / name).string(); }
  // Writes the bytes as they stand, so tests control every line end.
  std::string Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

private:
  std::filesystem::path FPath;
};

}  // namespace tarvel::testing
