/*
 * Builds X.509 certificates in memory with OpenSSL and hands them out as PEM text. Make creates an
 * authority that signs itself and then a server certificate signed with the authority's key;
 * MakeSelfSigned uses one key and one certificate for both parts. Both go through MakeCertificate,
 * where the order of steps matters, because later fields are derived from earlier ones and the
 * signature covers them all. A failing OpenSSL call ends in an exception from Check, and the smart
 * pointers free what was made so far.
 */
#include "support/test_certificates.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace bz::test {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long kOneHour = 3600;
constexpr long kOneWeek = 7 * 24 * kOneHour;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key MakeKey() {
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Check(key != nullptr, "key generation");
  return key;
}

// Turns a textual value such as "CA:TRUE" into an extension and appends it. The context names
// issuer and subject, from which values such as "hash" and "keyid:always" are computed; a plain
// value does not need it.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, value);
  // X509_add_ext stores a copy, so the extension is freed here whatever the outcome, and before
  // Check can throw.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  Check(added, value);
}

enum class Role { kAuthority, kServer };

// A certificate for `key`, signed by `issuerKey` under `issuer`'s name; a
// null issuer makes it sign itself.
Certificate MakeCertificate(Role role, const char* commonName, EVP_PKEY* key, X509* issuer,
                            EVP_PKEY* issuerKey) {
  Certificate certificate(X509_new(), X509_free);
  X509* cert = certificate.get();
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  Check(cert != nullptr && X509_set_version(cert, 2) == 1, "certificate");

  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
  // A random number of at most 63 bits is positive and practically never repeats, so certificates
  // with the same issuer name stay distinguishable.
  Check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr,
        "serial number");
  // Validity starts an hour in the past, so a clock slightly behind still accepts the certificate.
  Check(X509_gmtime_adj(X509_getm_notBefore(cert), -kOneHour) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert), kOneWeek) != nullptr,
        "validity");
  // Has to come before the extensions: the subject key identifier is a hash of this key.
  Check(X509_set_pubkey(cert, key) == 1, "public key");

  X509_NAME* subject = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0) == 1,
        "subject");
  // For a self-signed certificate the signer is `cert` itself, so the subject must already be
  // filled in when it is copied as the issuer.
  X509* signer = issuer != nullptr ? issuer : cert;
  Check(X509_set_issuer_name(cert, X509_get_subject_name(signer)) == 1, "issuer");

  // The authority key identifier on the next line is taken from the signer's subject key
  // identifier. When the certificate signs itself, that is the extension added here, so the two
  // cannot be swapped.
  AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
  // Only the authority may sign other certificates; the server's is limited to TLS server use.
  if (role == Role::kAuthority) {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last, since a later change to the certificate would invalidate the signature.
  // X509_sign returns the signature's length, hence the comparison with 0.
  Check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signature");
  return certificate;
}

// Runs `write` on a memory BIO and returns what it wrote; `write` must return 1 on success, as the
// PEM_write_bio functions do.
template <class Write>
std::string ToPem(Write write) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  Check(bio != nullptr && write(bio.get()) == 1, "PEM output");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // `data` points into memory the BIO owns, so the text is copied before the BIO is freed.
  return std::string(data, static_cast<size_t>(size));
}

std::string CertificatePem(X509* certificate) {
  return ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

std::string KeyPem(EVP_PKEY* key) {
  return ToPem([&](BIO* bio) {
    // No cipher and no passphrase: the key is written unencrypted.
    return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  });
}

}  // namespace

TestCertificates TestCertificates::Make() {
  const Key authorityKey = MakeKey();
  const Certificate authority = MakeCertificate(Role::kAuthority, "bz throw-away test authority",
                                                authorityKey.get(), nullptr, authorityKey.get());
  const Key serverKey = MakeKey();
  const Certificate server = MakeCertificate(Role::kServer, "127.0.0.1", serverKey.get(),
                                             authority.get(), authorityKey.get());
  // The authority's key is not returned and is freed here, so nothing more can be signed in its
  // name.
  return {CertificatePem(authority.get()), CertificatePem(server.get()), KeyPem(serverKey.get())};
}

TestCertificates TestCertificates::MakeSelfSigned() {
  const Key serverKey = MakeKey();
  const Certificate server =
      MakeCertificate(Role::kServer, "127.0.0.1", serverKey.get(), nullptr, serverKey.get());
  const std::string pem = CertificatePem(server.get());
  // The same certificate serves as authority and as server certificate, so a client given
  // authorityPem has exactly the one the server presents.
  return {pem, pem, KeyPem(serverKey.get())};
}

}  // namespace bz::test
