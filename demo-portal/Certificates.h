#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace portal {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

// The portal's certificates, made fresh at every start (P-256 keys, valid from
// an hour ago for 30 days): a CA, a server certificate signed by it for
// 127.0.0.1 and localhost, and a client certificate signed by it.
struct TlsMaterial {
    X509Ptr ca;
    X509Ptr serverCertificate;
    PKeyPtr serverKey;
};

// Makes the certificates and writes into folder "ca.pem" (the CA to trust),
// "01cert.pem" (the client certificate) and "01key.pem" (its key, encrypted
// with passphrase, readable by the owner only). Throws std::runtime_error.
TlsMaterial createTlsMaterial(const std::string& folder, const std::string& passphrase);

// A random pass phrase of 16 hexadecimal digits.
std::string randomPassphrase();

}  // namespace portal
