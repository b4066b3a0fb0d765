#pragma once
// The name a downloaded picture is saved under, taken from its URL.

#include "core/text.h"

namespace bz {

// The last "/"-piece of `url` that is not empty once every character up to
// U+0020 is trimmed from both of its ends. A query string stays part of the
// name. The empty text when no piece remains, and also for a name that could
// reach outside the download folder or that the worker refuses to save: ".",
// "..", or a name holding "\", ":" or U+0000. Callers test for the empty text
// alone.
Text FileNameFromUrl(const Text& url);

}  // namespace bz
