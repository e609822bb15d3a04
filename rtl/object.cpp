#include "rtl/object.h"

#include "rtl/exception.h"

namespace tarvel {

TObject::~TObject() = default;

void TPersistent::Assign(const TPersistent& Source) {
  throw Exception("Cannot assign a " + Source.ClassName() + " to a " + ClassName());
}

}  // namespace tarvel
