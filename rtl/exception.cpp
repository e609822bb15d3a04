#include "rtl/exception.h"

namespace tarvel {

// Out-of-line destructors anchor each class's type information in the
// runtime library, so a catch in one module matches a throw in another.
Exception::~Exception() = default;
EConvertError::~EConvertError() = default;
EFOpenError::~EFOpenError() = default;
EStringListError::~EStringListError() = default;
EComponentError::~EComponentError() = default;
EListError::~EListError() = default;
EAbstractError::~EAbstractError() = default;
EDateTimeError::~EDateTimeError() = default;
EDynLibError::~EDynLibError() = default;
EDatabaseError::~EDatabaseError() = default;

}  // namespace tarvel
