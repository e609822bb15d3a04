/*
 * Checks how script values are stored, copied, compared and classified, and how values coming from
 * the host are turned into them. Arrays are made by NewArray, read through AsArray and changed
 * through MutableArray, so the copy tests can tell a change to one holder from a change to both.
 * TypeOf gets its answers about handles from the detector last given to SetObjectDetector, state
 * that outlives a single call and has to be cleared by the test that sets it. Expected failures go
 * through ErrorOf, which turns the exception into text that can be compared.
 */
#include "script/engine/value.h"

#include <cstdint>
#include <gtest/gtest.h>

#include "script/engine/host_value.h"
#include "script/engine/script_errors.h"
#include "script/engine/type_of.h"

namespace tarvel {
namespace {

// Returns the text of the ERTE that the action throws, or an empty string when it ends normally.
// An exception of another type is not caught here and fails the test.
std::string ErrorOf(auto&& action) {
  try {
    action();
  } catch (const ERTE& e) {
    return e.what();
  }
  return "";
}

TEST(TValue, HoldsEachKindAndEveryByte) {
  std::string bytes;
  // The counter is an int because a char could never reach 256. The zero byte comes first, so a
  // string cut at a terminator would come back empty.
  for (int c = 0; c < 256; ++c) bytes.push_back(char(c));
  TValue s(bytes);
  EXPECT_EQ(s.Kind(), TValueKind::String);
  EXPECT_EQ(s.AsString(), bytes);
  EXPECT_EQ(TValue().Kind(), TValueKind::Empty);
  EXPECT_EQ(TValue(7).AsInteger(), 7);
  EXPECT_EQ(TValue(2.5).AsFloat(), 2.5);
  EXPECT_TRUE(TValue(true).AsBoolean());
  EXPECT_EQ(TValue("").Kind(), TValueKind::String);
  EXPECT_NE(TValue(""), TValue());
  // Equality looks at the kind as well as the number, so the comparisons with TValue(0) or
  // TValue(2.0) further down check the element's kind too.
  EXPECT_NE(TValue(1), TValue(1.0));
  EXPECT_EQ(sizeof(TValue), 16u);
}

TEST(TValue, CopiesAreIndependentAfterAChange) {
  TValue a("shared text that is long enough to live on the heap");
  TValue b = a;
  // Asking for the mutable string must give b its own text before the change; otherwise a would
  // grow the exclamation mark too.
  b.MutableString() += "!";
  EXPECT_EQ(a.AsString(), "shared text that is long enough to live on the heap");
  EXPECT_EQ(b.AsString(), "shared text that is long enough to live on the heap!");

  TValue arr = NewArray(tcInteger, {3});
  TValue copy = arr;
  copy.MutableArray().SetElement(1, TValue(9));
  EXPECT_EQ(arr.AsArray().Element(1), TValue(0));
  EXPECT_EQ(copy.AsArray().Element(1), TValue(9));
  arr = copy;
  EXPECT_EQ(arr, copy);
}

TEST(TValue, MovesAndSelfAssignmentKeepTheValue) {
  TValue a("text");
  TValue b = std::move(a);
  EXPECT_TRUE(a.IsEmpty());
  b = b;
  EXPECT_EQ(b.AsString(), "text");
  a = std::move(b);
  EXPECT_EQ(a.AsString(), "text");
  a = TValue(3);
  EXPECT_EQ(a.AsInteger(), 3);
}

TEST(TArray, FlatPlacesFollowTheFirstDimension) {
  TValue v = NewArray(tcInteger, {3, 2});
  const TArray& a = v.AsArray();
  EXPECT_EQ(a.ElementCount(), 6u);
  // The first index runs fastest: with lengths {3, 2}, indices {2, 1} give 2 + 1 * 3 = 5, and {1,
  // 1} give 1 + 1 * 3 = 4.
  const int32_t at21[] = {2, 1};
  EXPECT_EQ(a.FlatPlace(at21), 5u);
  const int32_t at12[] = {1, 1};
  EXPECT_EQ(a.FlatPlace(at12), 4u);
  // One bad index list for each rule: past the end, negative, too few indices, and past the end of
  // the second dimension. Messages count dimensions from 1 but show bounds from 0.
  const int32_t at30[] = {3, 0}, atMinus[] = {-1, 0}, at0[] = {0}, at02[] = {0, 2};
  EXPECT_EQ(ErrorOf([&] { a.FlatPlace(at30); }), "Array index (3) out of bounds (dimension 1 has bounds [0..2])");
  EXPECT_EQ(ErrorOf([&] { a.FlatPlace(atMinus); }), "Array index (-1) out of bounds (dimension 1 has bounds [0..2])");
  EXPECT_EQ(ErrorOf([&] { a.FlatPlace(at02); }), "Array index (2) out of bounds (dimension 2 has bounds [0..1])");
  EXPECT_EQ(ErrorOf([&] { a.FlatPlace(at0); }), "Bad number of indices (1 instead of 2)");
}

TEST(TArray, NewElementsAndElementKinds) {
  EXPECT_EQ(NewArray(tcBoolean, {1}).AsArray().Element(0), TValue(false));
  EXPECT_EQ(NewArray(tcFloat, {1}).AsArray().Element(0), TValue(0.0));
  EXPECT_EQ(NewArray(tcString, {1}).AsArray().Element(0), TValue(""));
  // The code 3 is VOID and BOOLEAN together (1 | 2); an element type must be a single basic type.
  EXPECT_EQ(ErrorOf([] { NewArray(3, {3, 2}); }), "Bad array type! (VOID/BOOLEAN) Only basic types allowed.");
  EXPECT_EQ(ErrorOf([] { NewArray(tcObject, {1}); }), "Bad array type! (OBJECT) Only basic types allowed.");
  EXPECT_EQ(ErrorOf([] { NewArray(tcInteger, {-1}); }), "Invalid array length: -1");
  // The product is 2 to the 40th elements, which does not fit 32 bits. Only the fact of an error
  // is checked, not its wording.
  EXPECT_NE(ErrorOf([] { NewArray(tcInteger, {1 << 20, 1 << 20}); }), "");
  EXPECT_EQ(NewArray(tcInteger, {0}).AsArray().ElementCount(), 0u);
}

TEST(TArray, SetElementConvertsToTheElementKind) {
  TValue v = NewArray(tcFloat, {2});
  TArray& a = v.MutableArray();
  a.SetElement(0, TValue(2));
  EXPECT_EQ(a.Element(0), TValue(2.0));
  TValue ints = NewArray(tcInteger, {1});
  EXPECT_EQ(ErrorOf([&] { ints.MutableArray().SetElement(0, TValue("x")); }), "Invalid variant type conversion");
}

TEST(TArray, SetLastLengthKeepsTheElementsThatFit) {
  TValue v = NewArray(tcInteger, {3, 2});
  TArray& a = v.MutableArray();
  for (size_t i = 0; i < 6; ++i) a.SetElement(i, TValue(int32_t(i + 1)));
  // Since the last index runs slowest, growing {3, 2} to {3, 3} only appends places 6 to 8 and
  // moves nothing. Indices {0, 2} lead to place 0 + 2 * 3 = 6, a new element holding 0. Shrinking
  // to {3, 1} keeps places 0 to 2.
  a.SetLastLength(3);
  EXPECT_EQ(a.Lengths(), (std::vector<int32_t>{3, 3}));
  const int32_t at21[] = {2, 1}, at02[] = {0, 2};
  EXPECT_EQ(a.Element(a.FlatPlace(at21)), TValue(6));
  EXPECT_EQ(a.Element(a.FlatPlace(at02)), TValue(0));
  a.SetLastLength(1);
  EXPECT_EQ(a.ElementCount(), 3u);
  EXPECT_EQ(a.Element(2), TValue(3));
}

// Answers for three handles of the handle range, and counts the questions.
class FakeBridge : public TObjectDetector {
public:
  static constexpr int32_t kClass = kHandleRangeFirst + 7, kTracked = kHandleRangeFirst + 8,
                           kLive = kHandleRangeFirst + 9;
  // Only this question is counted: the comma raises the counter first and then yields the
  // comparison. The counter is mutable because the method is const.
  bool IsRegisteredClass(int32_t h) const override { return ++Asked, h == kClass; }
  bool IsTrackedObject(int32_t h) const override { return h == kTracked; }
  bool IsLiveObject(int32_t h) const override { return h == kLive; }
  mutable int Asked = 0;
};

TEST(TypeOf, ClassifiesValues) {
  EXPECT_EQ(TypeOf(TValue(), true), tcVoid);
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kLive), true), tcInteger) << "no bridge: every integer is INTEGER";
  EXPECT_EQ(TypeOf(TValue(1.5), false), tcFloat);
  EXPECT_EQ(TypeOf(TValue("s"), false), tcString);
  EXPECT_EQ(TypeOf(TValue(false), false), tcBoolean);
  // An array's type is the ARRAY bit, 256, plus the bit of its element type: 256 + 4 for INTEGER
  // here, then 8, 16 and 2 below.
  EXPECT_EQ(TypeOf(NewArray(tcInteger, {1}), false), 260);
  EXPECT_EQ(TypeOf(NewArray(tcFloat, {1}), false), 264);
  EXPECT_EQ(TypeOf(NewArray(tcString, {1}), false), 272);
  EXPECT_EQ(TypeOf(NewArray(tcBoolean, {1}), false), 258);
}

TEST(TypeOf, AsksTheBridgeInOrder) {
  FakeBridge bridge;
  SetObjectDetector(&bridge);
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kClass), false), tcClass);
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kTracked), false), tcObject);
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kLive), false), tcInteger) << "live objects only with object detection";
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kLive), true), tcObject);
  // This number lies in the handle range, but the bridge says no to all three questions, so it
  // stays a plain integer.
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kLive + 1), true), tcInteger);
  const int asked = bridge.Asked;
  for (int32_t plain : {0, 7, -7, kHandleRangeFirst - 1, INT32_MIN})
    EXPECT_EQ(TypeOf(TValue(plain), true), tcInteger) << plain;
  EXPECT_EQ(bridge.Asked, asked) << "integers outside the handle range are never handles";
  // The bridge is a local object, so it must be unset before the test ends, or later calls of
  // TypeOf would reach a destroyed detector.
  SetObjectDetector(nullptr);
  EXPECT_EQ(TypeOf(TValue(FakeBridge::kClass), true), tcInteger);
}

TEST(NormalizeValue, WidensNarrowsOrEmpties) {
  EXPECT_EQ(NormalizeValue(int8_t(-5)), TValue(-5));
  EXPECT_EQ(NormalizeValue(uint8_t(200)), TValue(200));
  EXPECT_EQ(NormalizeValue(int16_t(-300)), TValue(-300));
  EXPECT_EQ(NormalizeValue(uint16_t(60000)), TValue(60000));
  EXPECT_EQ(NormalizeValue(42), TValue(42));
  EXPECT_EQ(NormalizeValue(1.5f), TValue(1.5));
  // Currency counts ten-thousandths: 12345 / 10000 = 1.2345.
  EXPECT_EQ(NormalizeValue(THostCurrency{12345}), TValue(1.2345));
  EXPECT_EQ(NormalizeValue(THostDate{36526.5}), TValue(36526.5));
  EXPECT_EQ(NormalizeValue(true), TValue(true));
  EXPECT_EQ(NormalizeValue(std::string("s")), TValue("s"));
  EXPECT_EQ(NormalizeValue(NewArray(tcInteger, {2})), NewArray(tcInteger, {2}));
  // The host type decides, not the number: even a 1 that would fit becomes empty when it arrives
  // as a 64-bit or unsigned 32-bit integer.
  EXPECT_EQ(NormalizeValue(int64_t(1)), TValue());
  EXPECT_EQ(NormalizeValue(uint32_t(1)), TValue());
  EXPECT_EQ(NormalizeValue(std::monostate()), TValue());
}

}  // namespace
}  // namespace tarvel
