// DISPLAY values compared by server, as X reads them.

#include <gtest/gtest.h>

#include "platform/x_display_name.h"

namespace bz::platform {
namespace {

struct DisplayPair {
  const char* a;
  const char* b;
  bool same;
};

TEST(XDisplayName, ValuesNamingOneServerAreTheSame) {
  const DisplayPair cases[] = {
      // The local server, however it is spelled; the screen does not count.
      {":0", ":0", true},
      {":0", ":0.0", true},
      {":0", "unix:0", true},
      {":0.1", "unix:0.0", true},
      {":0", "unix/:0", true},
      {":0", "unix/unix:0", true},
      {":0", "unix/somehost:0", true},
      {":0", ":00", true},
      {":10.2", "unix:10", true},
      // Another display number is another server.
      {":0", ":1", false},
      {":1", ":10", false},
      {"unix:1", ":10.0", false},
      // A host is reached over TCP: not the local socket, not another host.
      {":0", "localhost:0", false},
      {"localhost:0", "localhost:0.1", true},
      {"localhost:0", "tcp/:0", true},
      {"tcp/localhost:0", "localhost:0", true},
      {"Example.Host:3", "example.host:3.0", true},
      {"example.host:3", "other.host:3", false},
      {"inet6/[::1]:2", "[::1]:2.0", true},
      {"[::1]:2", "::1:2", true},
      // What X cannot read equals only itself.
      {"", "", true},
      {"", ":0", false},
      {"0", ":0", false},
      {":", ":", true},
      {":x", ":x", true},
      {":x", ":x.0", false},
      {":0.", ":0", false},
      {":0.x", ":0", false},
      {":-1", ":-1.0", false},
      {"decnet/host:0", "host:0", false},
      {":bz-test-42", ":bz-test-42", true},
  };
  for (const DisplayPair& entry : cases) {
    EXPECT_EQ(SameXDisplay(entry.a, entry.b), entry.same) << '"' << entry.a << "\" and \"" << entry.b << '"';
    EXPECT_EQ(SameXDisplay(entry.b, entry.a), entry.same) << '"' << entry.b << "\" and \"" << entry.a << '"';
  }
}

}  // namespace
}  // namespace bz::platform
