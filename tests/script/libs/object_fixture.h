// A small family of host classes with one published property of every
// kind, registered with the object bridge through a class wrapper, and an
// engine attached to the object libraries as a page's engine is.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>

#include "rtl/component.h"
#include "rtl/events.h"
#include "script/engine/web_script.h"
#include "script/libs/object_bridge.h"
#include "script/libs/object_libraries.h"
#include "script/libs/standard_libs.h"

namespace tarvel::testing {

enum class TColor { clRed, clGreen, clBlue };
const TEnumType& ColorType();
const TEnumType& ColorsType();  // a set of TColor

class TGadgetItems;

class TGadget : public TComponent {
public:
  explicit TGadget(TComponent* AOwner);
  ~TGadget() override;
  std::string ClassName() const override { return "TGadget"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  int32_t Count = 0;
  TColor Color = TColor::clRed;
  bool Enabled = false;
  int64_t EnabledStored = -1;  // the ordinal the last write of Enabled stored
  double Ratio = 0;
  std::string Caption;
  char Letter = 'q';
  int64_t Colors = 0;
  TPropValue Extra;
  TGadget* Link = nullptr;
  std::string ScriptText;
  TGadgetItems* Items;  // owned
  TNotifyEvent OnChange;
  TKeyEvent OnKey;
  TKeyPressEvent OnKeyPress;

  int32_t Serial() const { return 42; }
  void SetEnabled(int Value) {
    EnabledStored = Value;
    Enabled = Value != 0;
  }
  void SetLetter(char Value) { Letter = Value; }
  void SetLink(TGadget* Value) { Link = Value; }

  static std::atomic<int> Destroyed;
};

class TSubGadget : public TGadget {
public:
  using TGadget::TGadget;
  std::string ClassName() const override { return "TSubGadget"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
};

// A persistent class that is no component.
class TNote : public TPersistent {
public:
  TNote() { ++Built; }
  ~TNote() override { ++Freed; }
  std::string ClassName() const override { return "TNote"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
  void Assign(const TPersistent& Source) override;

  std::string Text;
  static std::atomic<int> Built;
  static std::atomic<int> Freed;
};

// An object that is not even persistent.
class TPlain : public TObject {
public:
  std::string ClassName() const override { return "TPlain"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
};

// A collection-like class: its item class is known from an instance only.
class TGadgetItem : public TPersistent {
public:
  std::string ClassName() const override { return "TGadgetItem"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
  int32_t Weight = 0;
};

class TGadgetItems : public TPersistent {
public:
  std::string ClassName() const override { return "TGadgetItems"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
  static std::atomic<int> ItemClassAsked;
};

// Registers the family (and a few methods of its own) when its manager
// asks: TGadget, TSubGadget, TNote, TPlain; "Fire" raises OnChange;
// "Insert" (an OBJECT result) and "Delete" (sets Tag to 7) share the
// utility functions' names; "Retype", "PatternOf", "Shout" and "Divert" let tests
// watch the order of host calls (object_fast_form_test.cpp).
class TGadgetWrapper : public TClassWrapper {
public:
  using TClassWrapper::TClassWrapper;
  void RegisterClasses() override;
};

// An engine with the standard libraries and the object libraries
// attached, and the gadget family registered.
class TObjectScript {
public:
  TObjectScript();
  ~TObjectScript();

  // The output, or "! " and the formatted text of the message that ended
  // the run.
  std::string Run(std::string_view text);

  TComponent* Host;  // owns the libraries and Page
  TWebScript* Engine;
  TObjectLibraries* Objects;
};

}  // namespace tarvel::testing
