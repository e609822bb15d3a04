// An extension library built from the echo module, to drive the framework
// through its real exports. Each instance's OnDestroy appends its name to
// the file named by TARVEL_TEST_DESTROY_LOG.
#include <cstdlib>
#include <fstream>

#include "tests/framework/test_modules.h"

namespace tarvel::testing {

class TLoggedEchoModule : public TEchoModule {
public:
  explicit TLoggedEchoModule(TComponent* AOwner) : TEchoModule(AOwner) {
    OnDestroy = [this](TObject*) {
      if (const char* path = std::getenv("TARVEL_TEST_DESTROY_LOG")) std::ofstream(path, std::ios::app) << Name() << "\n";
    };
  }
};

}  // namespace tarvel::testing

TARVEL_EXTENSION_LIBRARY(tarvel::testing::TLoggedEchoModule, tarvel::TBrokerVariant::Standard)
