// The remembered cast: the same answers as dynamic_cast, whatever order the
// classes come in and however many there are.
#include "rtl/object_cast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvel {
namespace {

struct TShape : TObject {};
struct TCircle : TShape {};
struct TSquare : TShape {};
struct TLabel : TObject {};
struct TNote : TObject {};
struct TTag : TObject {};
// TObject is not the first base here: the cast must move the pointer.
struct TExtra {
  virtual ~TExtra() = default;
  int Padding[4] = {};
};
struct TMixed : TExtra, TShape {};

TEST(ObjectAs, AnswersAsDynamicCastWhateverTheOrderOfClasses) {
  std::vector<std::unique_ptr<TObject>> objects;
  objects.push_back(std::make_unique<TShape>());
  objects.push_back(std::make_unique<TCircle>());
  objects.push_back(std::make_unique<TSquare>());
  objects.push_back(std::make_unique<TLabel>());
  objects.push_back(std::make_unique<TNote>());
  objects.push_back(std::make_unique<TTag>());
  objects.push_back(std::make_unique<TMixed>());
  // More classes than are remembered: in turns, by threes, and in runs of
  // the same class.
  const size_t n = objects.size();
  std::vector<size_t> order;
  for (size_t i = 0; i < 4 * n; ++i) order.push_back(i % n);
  for (size_t i = 0; i < 4 * n; ++i) order.push_back(i * 3 % n);
  for (size_t i = 0; i < 4 * n; ++i) order.push_back(i / 4 % n);
  for (size_t index : order) {
    TObject* object = objects[index].get();
    EXPECT_EQ(ObjectAs<TShape>(object), dynamic_cast<TShape*>(object));
    EXPECT_EQ(ObjectAs<TCircle>(object), dynamic_cast<TCircle*>(object));
    EXPECT_EQ(ObjectAs<TMixed>(object), dynamic_cast<TMixed*>(object));
    EXPECT_EQ(ObjectAs<TExtra>(object), dynamic_cast<TExtra*>(object));
  }
  TObject* mixed = objects.back().get();
  ASSERT_NE(static_cast<void*>(ObjectAs<TMixed>(mixed)), static_cast<void*>(mixed)) << "the pointer was moved";
}

}  // namespace
}  // namespace tarvel
