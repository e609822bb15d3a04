/*
 * Describes the gadget family to scripts and builds the engine that runs them. Each ClassType
 * makes its class reference once, on the first call, and names its parent's reference, so a parent
 * is described before its children. TGadgetWrapper passes most of these references to the single
 * object bridge, together with plain functions that serve as script methods and read their
 * arguments from the call. TObjectScript puts host, engine and libraries together in a fixed
 * order, and Run turns a script's output or its last message into one string that a test can
 * compare.
 */
#include "tests/script/libs/object_fixture.h"

#include "script/engine/value_convert.h"
#include "script/libs/method_func.h"
#include "script/libs/wrapper_manager.h"

namespace tarvel::testing {

// These counters are shared by every test in the process, so a test needs a known starting value
// before it compares them.
std::atomic<int> TGadget::Destroyed{0};
std::atomic<int> TNote::Built{0};
std::atomic<int> TNote::Freed{0};
std::atomic<int> TGadgetItems::ItemClassAsked{0};

// The ordinals 0, 1 and 2 have to match the order of the TColor enumerators, because the Color
// property is read and written as a TColor.
const TEnumType& ColorType() {
  static const TEnumType type{"TColor", {"clRed", "clGreen", "clBlue"}, {0, 1, 2}};
  return type;
}

const TEnumType& ColorsType() {
  // The set type points at its element type. That pointer stays valid because ColorType gives a
  // function static, which is never moved or rebuilt.
  static const TEnumType type{"TColors", ColorType().Names, ColorType().Ordinals, &ColorType()};
  return type;
}

TGadget::TGadget(TComponent* AOwner) : TComponent(AOwner), Items(new TGadgetItems()) {}

// Only Items is owned; the gadget in Link is left alone. Destroyed also goes up for a TSubGadget,
// whose destruction runs this destructor too.
TGadget::~TGadget() {
  delete Items;
  ++Destroyed;
}

const TClassRef& TGadget::ClassType() {
  // Link passes the address of ClassType instead of calling it: a call would enter the
  // initialization of this same static again. Serial and Items are given without a setter. Enabled
  // goes through SetEnabled, which keeps the written ordinal as well, so writing 2 leaves Enabled
  // true and EnabledStored 2.
  static const TClassRef ref =
      TClassDecl<TGadget>("TGadget", &TComponent::ClassType())
          .ComponentConstructor()
          .Integer("Count", &TGadget::Count, [](TGadget& g, int32_t v) { g.Count = v; })
          .Enumeration("Color", ColorType(), &TGadget::Color, [](TGadget& g, TColor v) { g.Color = v; })
          .Boolean("Enabled", &TGadget::Enabled, &TGadget::SetEnabled)
          .Float("Ratio", &TGadget::Ratio, [](TGadget& g, double v) { g.Ratio = v; })
          .String("Caption", &TGadget::Caption, [](TGadget& g, const std::string& v) { g.Caption = v; })
          .Char("Letter", &TGadget::Letter, &TGadget::SetLetter)
          .Set("Colors", ColorsType(), &TGadget::Colors, [](TGadget& g, int64_t v) { g.Colors = v; })
          .Variant("Extra", &TGadget::Extra, [](TGadget& g, const TPropValue& v) { g.Extra = v; })
          .Object("Link", "TGadget", &TGadget::ClassType, &TGadget::Link, &TGadget::SetLink)
          .Integer("Serial", &TGadget::Serial)
          .String("Script", &TGadget::ScriptText, [](TGadget& g, const std::string& v) { g.ScriptText = v; })
          .Object("Items", "TGadgetItems", &TGadgetItems::ClassType, &TGadget::Items)
          .Unexposed("Big", TTypeKind::Int64, "Int64")
          .Event("OnChange", "TNotifyEvent", &TGadget::OnChange)
          .Event("OnKey", "TKeyEvent", &TGadget::OnKey)
          .Event("OnKeyPress", "TKeyPressEvent", &TGadget::OnKeyPress);
  return ref;
}

const TClassRef& TSubGadget::ClassType() {
  static const TClassRef ref = TClassDecl<TSubGadget>("TSubGadget", &TGadget::ClassType()).ComponentConstructor();
  return ref;
}

// Copies the text from another note, or from a class derived from it; how any other source is
// answered is left to the base class.
void TNote::Assign(const TPersistent& Source) {
  if (auto* note = dynamic_cast<const TNote*>(&Source)) {
    Text = note->Text;
    return;
  }
  TPersistent::Assign(Source);
}

const TClassRef& TNote::ClassType() {
  static const TClassRef ref = TClassDecl<TNote>("TNote", &TPersistent::ClassType())
                                   .String("Text", &TNote::Text, [](TNote& n, const std::string& v) { n.Text = v; });
  return ref;
}

const TClassRef& TPlain::ClassType() {
  static const TClassRef ref = TClassDecl<TPlain>("TPlain", &TObject::ClassType());
  return ref;
}

const TClassRef& TGadgetItem::ClassType() {
  static const TClassRef ref =
      TClassDecl<TGadgetItem>("TGadgetItem", &TPersistent::ClassType())
          .Integer("Weight", &TGadgetItem::Weight, [](TGadgetItem& i, int32_t v) { i.Weight = v; });
  return ref;
}

const TClassRef& TGadgetItems::ClassType() {
  static const TClassRef ref = TClassDecl<TGadgetItems>("TGadgetItems", &TPersistent::ClassType())
                                   .Items([](const TGadgetItems&) -> const TClassRef* {
                                     // Each question for the item class is counted, which lets a
                                     // test see whether and how often it was asked.
                                     ++ItemClassAsked;
                                     return &TGadgetItem::ClassType();
                                   });
  return ref;
}

namespace {

// The argument evaluates to an object's handle, which the bridge turns into the object. The check
// before the call lets a script fire a gadget whose event has no code, as it does after clearing a
// binding.
void Fire(TMethodFunc&, int, const TArgList& args, TValue&) {
  auto* g = dynamic_cast<TGadget*>(TObjectBridge::Instance().ObjectArgument(args.Items(0)->Eval()));
  if (g->OnChange) g->OnChange(g);
}

// Gives its object back: a method named like the utility library's Insert
// with another result type.
void InsertMethod(TMethodFunc&, int, const TArgList& args, TValue& result) { result = args.Items(0)->Eval(); }

// The tag 7 is the trace that this method ran, and not the text function of the same name.
void DeleteMethod(TMethodFunc&, int, const TArgList& args, TValue&) {
  dynamic_cast<TGadget*>(TObjectBridge::Instance().ObjectArgument(args.Items(0)->Eval()))->SetTag(7);
}

void TwiceGadget(TMethodFunc&, int, const TArgList& args, TValue& result) {
  result = TValue(2 * ValueToInteger(args.Items(1)->Eval()));
}

// Doubling an integer never gives -1, so this result shows that the subclass's version was chosen.
void TwiceSub(TMethodFunc&, int, const TArgList&, TValue& result) { result = TValue(-1); }

// Host code that reaches into the calling engine, which host methods do
// not do: the variable named by argument 1 becomes the text 'moved'.
// Gives an empty text.
void Retype(TMethodFunc& func, int, const TArgList& args, TValue& result) {
  // The write happens while the calling statement is still being evaluated, so an integer variable
  // can become a text between two of its reads.
  func.Engine->SetDataItem(ValueToText(args.Value(1)), std::string("moved"));
  result = TValue(std::string());
}

// The pattern the call chose: 0 for an integer argument, 1 for a text.
void PatternOf(TMethodFunc&, int pattern, const TArgList&, TValue& result) { result = TValue(pattern); }

// Makes a new output the active one and gives an empty text.
void Divert(TMethodFunc& func, int, const TArgList&, TValue& result) {
  // The calling statement's own text is written after its arguments are evaluated, so
  // Send(Divert(G), 'c') puts c into the new output.
  func.Engine->SetActiveOutput(func.Engine->AddOutput());
  result = TValue(std::string());
}

// Writes "!" to the calling engine's output and gives an empty text.
void Shout(TMethodFunc& func, int, const TArgList&, TValue& result) {
  // This writes at once, ahead of the statement that makes the call: Send('c', Shout(G), 'd')
  // gives "!cd".
  func.Engine->Send("!");
  result = TValue(std::string());
}

}  // namespace

void TGadgetWrapper::RegisterClasses() {
  TClassWrapper::RegisterClasses();
  TObjectBridge& b = TObjectBridge::Instance();
  // TGadgetItem and TGadgetItems are not in this list; TGadget's Items property refers to the
  // latter's ClassType.
  b.RegisterClasses({&TGadget::ClassType(), &TSubGadget::ClassType(), &TNote::ClassType(), &TPlain::ClassType()});
  b.RegisterProcedure(TGadget::ClassType(), "Fire", &Fire, {tcObject});
  b.RegisterFunction(TGadget::ClassType(), "Insert", &InsertMethod, {tcObject, tcString}, tcObject);
  b.RegisterProcedure(TGadget::ClassType(), "Delete", &DeleteMethod, {tcObject});
  b.RegisterFunction(TGadget::ClassType(), "Twice", &TwiceGadget, {tcObject, tcInteger}, tcInteger);
  b.RegisterFunction(TSubGadget::ClassType(), "Twice", &TwiceSub, {tcObject, tcFloat}, tcInteger);
  b.RegisterFunction(TGadget::ClassType(), "Make", &TwiceSub, {tcClass}, tcInteger);
  b.RegisterFunction(TGadget::ClassType(), "Retype", &Retype, {tcObject, tcString}, tcString);
  // The order of these two registrations matters: the integer pattern comes first and is number 0,
  // the text pattern is number 1, and PatternOf reports that number.
  b.RegisterFunction(TGadget::ClassType(), "PatternOf", &PatternOf, {tcObject, tcInteger}, tcInteger);
  b.RegisterFunction(TGadget::ClassType(), "PatternOf", &PatternOf, {tcObject, tcString}, tcInteger);
  b.RegisterFunction(TGadget::ClassType(), "Shout", &Shout, {tcObject}, tcString);
  b.RegisterFunction(TGadget::ClassType(), "Divert", &Divert, {tcObject}, tcString);
  // TNote and TPlain are declared without a component constructor, so their Create is registered
  // here.
  b.RegisterConstructor(TNote::ClassType(), "Create", &ComponentCreation, {tcClass, tcObject});
  b.RegisterConstructor(TPlain::ClassType(), "Create", &ComponentCreation, {tcClass, tcObject});
}

// The standard libraries come first, so the text functions Insert and Delete are present when
// methods with those names arrive. The gadget wrapper joins its manager before Attach, so the
// family is known when the engine is attached.
TObjectScript::TObjectScript() {
  Host = Create<TComponent>(nullptr);
  Engine = Create<TWebScript>(Host);
  Engine->SetName("Engine");
  AttachStandardLibs(Host, *Engine);
  Objects = new TObjectLibraries(Host);
  auto* gadgets = Create<TGadgetWrapper>(Host);
  gadgets->SetWrapperManager(Objects->WrapperManager);
  Objects->Attach(*Engine);
}

TObjectScript::~TObjectScript() {
  // Objects has no owner and goes first, while the engine it is attached to still exists. Freeing
  // Host then takes the engine and the gadget wrapper along, so neither is freed separately.
  delete Objects;
  Free(Host);
}

std::string TObjectScript::Run(std::string_view text) {
  // Engine and host variables carry over from one Run to the next; only the text is replaced.
  Engine->SetText(text);
  Engine->Compile();
  const bool ok = !Engine->Msgs().HasErrors() && Engine->Execute();
  // Only output 0 is given back, so text sent after a switch to another output does not show.
  // After a failure the output is dropped and the last message takes its place.
  if (ok) return Engine->GetOutput(0);
  const TMsgs& msgs = Engine->Msgs();
  return msgs.Count() ? "! " + msgs.Items(msgs.Count() - 1).FormattedText() : "! (no message)";
}

}  // namespace tarvel::testing
