// Random numbers and OneWay of the utility library.
#include <cmath>

#include "script/libs/one_way.h"
#include "script/libs/random_state.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

void TRandGFunc::Eval(int, const TArgList& args, TValue& result) {
  double u, v, w;
  do {
    u = 2 * RandomState::NextFloat() - 1;
    v = 2 * RandomState::NextFloat() - 1;
    w = v * v + u * u;
  } while (w >= 1 || w == 0);
  result = TValue(FloatArg(args, 0) + FloatArg(args, 1) * u * std::sqrt(-2 * std::log(w) / w));
}

// Pattern 0 has no argument: a float from 0 up to 1; pattern 1 a whole
// number below n, delivered as a float.
void TRandomFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  if (pattern == 0) {
    result = TValue(RandomState::NextFloat());
  } else {
    result = TValue(double(RandomState::NextBelow(uint32_t(IntegerArg(args, 0)))));
  }
}

void TRandomizeFunc::Eval(int, const TArgList&, TValue&) { RandomState::SeedFromClock(); }

void TRandSeedFunc::Eval(int, const TArgList& args, TValue&) { RandomState::Seed(uint32_t(IntegerArg(args, 0))); }

void TOneWayFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(OneWay(TextArg(args, 0))); }

}  // namespace tarvel
