#pragma once
// What the service's answer to a search says, read from its body.

#include "app/result_lists.h"
#include "core/byte_buffer.h"

namespace bz {

struct SearchAnswer {
  enum class Kind {
    kUnreadable,  // no JSON object or array: nothing came, or an error page
    kWrongKey,    // "error" is "Unauthorized"
    kPage,        // any other object or array: a page of results, maybe none
  };
  Kind kind = Kind::kUnreadable;
  ResultPage page;  // for kPage
};

// Reads the whole answer; touches no global, so it runs on any thread.
SearchAnswer ReadSearchAnswer(const ByteBuffer& body);

}  // namespace bz
