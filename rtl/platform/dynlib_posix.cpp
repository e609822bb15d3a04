/*
 * Wraps dlopen, dlsym and dlclose so that one object owns a library handle: loading sets it,
 * moving hands it over, and Unload or destruction gives it back.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "rtl/exception.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {

DynLib::DynLib(const std::string& FileName) : FFileName(FileName) {
  // RTLD_LOCAL keeps each module's symbols to itself; RTLD_NOW reports a
  // missing dependency here rather than at the first call.
  FHandle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* why = dlerror();
    throw EDynLibError("Cannot load library " + FileName + ": " + (why ? why : "unknown error"));
  }
}

DynLib::~DynLib() { Unload(); }

DynLib::DynLib(DynLib&& other) noexcept : FHandle(other.FHandle), FFileName(std::move(other.FFileName)) {
  // Otherwise both destructors would close the same handle.
  other.FHandle = nullptr;
}

DynLib& DynLib::operator=(DynLib&& other) noexcept {
  if (this != &other) {
    Unload();
    FHandle = other.FHandle;
    FFileName = std::move(other.FFileName);
    other.FHandle = nullptr;
  }
  return *this;
}

void* DynLib::FindSymbol(const char* Name) const {
  if (!FHandle) return nullptr;
  // Drops any earlier loader error, so that the reason Symbol reads after a failed lookup belongs
  // to this dlsym.
  dlerror();
  return dlsym(FHandle, Name);
}

void* DynLib::Symbol(const char* Name) const {
  void* p = FindSymbol(Name);
  if (!p) {
    const char* why = dlerror();
    throw EDynLibError("Entry point " + std::string(Name) + " not found in " + FFileName +
                       (why ? std::string(": ") + why : std::string()));
  }
  return p;
}

void DynLib::Unload() {
  // The null check lets Unload run twice; addresses taken from the library must not be used after
  // it.
  if (FHandle) dlclose(FHandle);
  FHandle = nullptr;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  // readlink writes no terminator, so n gives the length; "/opt/app/server" then becomes
  // "/opt/app/".
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace tarvel
