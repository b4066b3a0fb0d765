#pragma once
// DISPLAY values compared as X reads them.

#include <string_view>

namespace bz::platform {

// Whether two DISPLAY values name the same X display. X reads a value as
// [protocol/][host]:number[.screen]: the screen is ignored; a missing host,
// the host "unix" and the protocol "unix" all name this machine's server on
// its local socket ("unix:0" is ":0"); other hosts are reached over TCP
// (the protocols "tcp", "inet" and "inet6" or none) and compare without
// regard to case, "tcp/:0" naming "localhost:0". A value that X cannot read
// equals only the same text.
bool SameXDisplay(std::string_view a, std::string_view b);

}  // namespace bz::platform
