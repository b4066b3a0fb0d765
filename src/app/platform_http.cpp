/*
 * Reports the binding as made without doing any work, and releases nothing.
 */
#include "app/platform_http.h"

namespace bz {

bool BindPlatformHttp() { return true; }

void ReleasePlatformHttp() {}

}  // namespace bz
