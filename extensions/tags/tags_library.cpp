// TRVTags: the tag template extension library.
#include "extensions/tags/tags_module.h"
#include "framework/extension_library.h"

TARVEL_EXTENSION_LIBRARY(tarvel::TfrmTags, tarvel::TBrokerVariant::Standard)
