// What a script host holds to let its scripts work with host objects: the
// wrapper manager with its class wrappers, and the component "Page" that
// an attached script's objects are created in:
//
//   c := TComponent.Create(Page);
//
// The host's own components (its engine, libraries, the manager, Page)
// are out of the scripts' reach: a script cannot free, rename or move them.
#pragma once

#include "script/libs/class_wrappers.h"
#include "script/libs/wrapper_manager.h"

namespace tarvel {

class TWebScript;

inline constexpr const char* kPageComponentName = "Page";

class TObjectLibraries {
public:
  // Builds the manager, the wrappers and Page as components of owner,
  // which frees them, and registers (the manager has finished loading).
  explicit TObjectLibraries(TComponent* owner);
  ~TObjectLibraries();
  TObjectLibraries(const TObjectLibraries&) = delete;
  TObjectLibraries& operator=(const TObjectLibraries&) = delete;

  // Gives engine the object functions and constants, and Page as a
  // variable; protects the owner's components as they are now.
  void Attach(TWebScript& engine);
  bool Attached() const { return Attachment_.Script != nullptr; }
  // Before each run of a page: "Page" holds the page component again,
  // whatever an earlier run assigned to the variable.
  void RestorePage();

  TwsWrapperManager* WrapperManager;
  TwsTStringsLib* TStringsLib;
  TwsDataSetLib* DataSetLib;
  TwsCollectionLib* CollectionLib;
  TComponent* Page;

private:
  void ProtectTree(TComponent* root);

  TComponent* Owner_;
  TScriptAttachment Attachment_;
};

}  // namespace tarvel
