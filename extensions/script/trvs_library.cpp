// trvs: the script page extension library.
#include "extensions/script/trvs_module.h"
#include "framework/extension_library.h"

TARVEL_EXTENSION_LIBRARY(tarvel::TmdTRVS, tarvel::TBrokerVariant::Standard)
