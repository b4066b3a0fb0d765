#pragma once
// The test server's library listens with a backlog of 5 connections: many
// clients connecting at once overflow it, and the kernel makes the extra ones
// retry a second later. Listening again on a listening socket only changes
// its backlog, so this starts the server and then widens it.

#include <sys/socket.h>

#include <memory>

#include "support/test_server.h"

namespace bz::test {

inline void StartWithWideBacklog(TestServer& server) {
  const auto listening = std::make_shared<int>(-1);
  server.server().set_socket_options([listening](socket_t fd) {
    httplib::default_socket_options(fd);
    *listening = fd;
  });
  server.Start();
  if (*listening >= 0) ::listen(*listening, SOMAXCONN);
}

}  // namespace bz::test
