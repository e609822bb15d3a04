/*
 * Releases the entry's own reference to its prebuilt response, if it has one.
 */
#include "core/kept_file.h"

namespace tarvel {

TKeptFile::~TKeptFile() {
  if (Whole) MHD_destroy_response(Whole);
}

}  // namespace tarvel
