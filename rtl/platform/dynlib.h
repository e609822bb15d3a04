// A loaded shared library, unloaded when the object goes. Failures raise
// EDynLibError naming the file, the symbol and the loader's own reason.
#pragma once

#include <string>

namespace tarvel {

class DynLib {
public:
  DynLib() = default;
  explicit DynLib(const std::string& FileName);  // loads or raises
  ~DynLib();
  DynLib(DynLib&& other) noexcept;
  DynLib& operator=(DynLib&& other) noexcept;
  DynLib(const DynLib&) = delete;
  DynLib& operator=(const DynLib&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  const std::string& FileName() const { return FFileName; }
  // The address of an exported symbol, or null when it is absent.
  void* FindSymbol(const char* Name) const;
  // The address of an exported symbol; raises when it is absent.
  void* Symbol(const char* Name) const;
  template <class F>
  F Function(const char* Name) const { return reinterpret_cast<F>(Symbol(Name)); }
  void Unload();

private:
  void* FHandle = nullptr;
  std::string FFileName;
};

// The folder that holds the running executable, ending with "/".
std::string ExecutableFolder();

}  // namespace tarvel
