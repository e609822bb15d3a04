/*
 * Builds the wrapper manager, the class wrappers and the page component under one owner, then ties
 * them to a single engine. Attach protects the host's components before it hands the attachment
 * record to the manager, and RestorePage does nothing until that has happened. The record's Script
 * pointer is what tells the two states apart.
 */
#include "script/libs/object_libraries.h"

#include "script/engine/data_item.h"
#include "script/engine/web_script.h"
#include "script/libs/object_bridge.h"

namespace tarvel {

TObjectLibraries::TObjectLibraries(TComponent* owner) : Owner_(owner) {
  WrapperManager = Create<TwsWrapperManager>(owner);
  WrapperManager->SetName("WrapperManager");
  TStringsLib = Create<TwsTStringsLib>(owner);
  TStringsLib->SetName("TStringsLib");
  DataSetLib = Create<TwsDataSetLib>(owner);
  DataSetLib->SetName("DataSetLib");
  CollectionLib = Create<TwsCollectionLib>(owner);
  CollectionLib->SetName("CollectionLib");
  // The wrappers get their manager before Loaded, which does the registering.
  for (TClassWrapper* w : {static_cast<TClassWrapper*>(TStringsLib), static_cast<TClassWrapper*>(DataSetLib),
                           static_cast<TClassWrapper*>(CollectionLib)})
    w->SetWrapperManager(WrapperManager);
  Page = Create<TComponent>(owner);
  Page->SetName(kPageComponentName);
  WrapperManager->Loaded();
}

TObjectLibraries::~TObjectLibraries() {
  // The components belong to the owner, so only the attachment is undone here.
  if (WrapperManager && Attachment_.Manager) WrapperManager->Detach(&Attachment_);
}

// Marks what exists at the time of the walk; objects that scripts later create in Page are not
// covered and stay changeable.
void TObjectLibraries::ProtectTree(TComponent* root) {
  TObjectBridge::Instance().Protect(root);
  for (int i = 0; i < root->ComponentCount(); ++i) ProtectTree(root->Components(i));
}

void TObjectLibraries::Attach(TWebScript& engine) {
  // A later call does nothing, even with another engine.
  if (Attached()) return;
  ProtectTree(Owner_);
  TObjectBridge::Instance().Protect(&engine);
  Attachment_.Owner = Page;
  Attachment_.Script = &engine;
  // Page's components are created by the scripts themselves: only their
  // classes are exposed, Page itself as a variable.
  Attachment_.ExposeComponents = true;
  Attachment_.ExposeAsVariablesOnce = false;
  WrapperManager->Attach(&Attachment_);
}

void TObjectLibraries::RestorePage() {
  if (!Attached()) return;
  const TDataItem* item = Attachment_.Script->FindHostItem(kPageComponentName);
  if (item && item->Value == TValue(Page->ObjectHandle())) return;  // the common case: no lock
  const TValue handle(TObjectBridge::Instance().HandOut(Page, Attachment_.Script));
  TRunningScript scope(Attachment_.Script);
  Attachment_.Script->SetHostVariable(kPageComponentName, handle);
}

}  // namespace tarvel
