// The class wrappers that a script host joins to its wrapper manager, in
// this order: string lists, data sets, collections. Each registers its
// family of classes with the object bridge when the manager asks.
#pragma once

#include "script/libs/collection_lib.h"
#include "script/libs/dataset_lib.h"
#include "script/libs/strings_lib.h"
#include "script/libs/wrapper_manager.h"

