#pragma once
// Certificates made at test time for HTTPS tests: a throw-away certificate
// authority that only the tests trust, and a server certificate for
// 127.0.0.1 and localhost. Nothing is read from or written to the machine's
// trust store.

#include <string>

#include "support/temporary_files.h"

namespace bz::test {

struct TestCertificates {
  std::string authorityPem;  // the certificate a client has to trust
  std::string serverCertificatePem;
  std::string serverKeyPem;

  // A fresh authority and a server certificate it signed for 127.0.0.1 and
  // localhost (subject alternative names).
  static TestCertificates Make();
  // A server certificate for 127.0.0.1 and localhost that signed itself; its
  // authorityPem is that certificate. Serve it to test that a client refuses
  // a peer it does not trust.
  static TestCertificates MakeSelfSigned();

  // The authority's certificate in a temporary PEM file, for the client
  // layers' test seams that take a CA file.
  TemporaryFile WriteAuthorityFile() const { return TemporaryFile(authorityPem); }
};

}  // namespace bz::test
