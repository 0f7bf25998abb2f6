/*
 * Reports that Wine is absent, without looking for it.
 */
#include "wine.h"

namespace scancommit::testing {

bool underWine() {
  return false;
}

}  // namespace scancommit::testing
