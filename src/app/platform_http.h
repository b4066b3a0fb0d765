#pragma once
// The binding of the system HTTP library's functions, which the start
// routine makes first.
//
// INTEGRATION (branch oneshot): BindPlatformHttp calls the one-shot
// request's BindDllFunctions with its list of loaded libraries and answers
// its result (a failure raises ProgramError, which the start guard reports);
// ReleasePlatformHttp releases every library in that list and empties it.
// Until that branch is merged there is nothing to bind: BindPlatformHttp
// answers true and ReleasePlatformHttp does nothing.

namespace bz {

bool BindPlatformHttp();
void ReleasePlatformHttp();

}  // namespace bz
