/*
 * Makes a small set of TLS credentials with OpenSSL: a self-signed CA, and a server and a client
 * certificate signed by it, each with a new P-256 key. The CA certificate and the client's
 * certificate and key go to PEM files in the folder, while the CA certificate and the server's
 * pair are returned in memory. The CA's key is neither written nor returned, so each call starts a
 * new CA and files of an earlier call do not match it. Failures are thrown as std::runtime_error.
 */
#include "Certificates.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>
#include <cstdio>
#include <stdexcept>

namespace portal {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    char buffer[256] = {};
    // Takes the oldest error in this thread's OpenSSL queue, usually the root cause.
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    throw std::runtime_error(what + ": " + buffer);
}

PKeyPtr newKey()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr),
                                                                    &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    // The order matters: the context must be initialised for key generation before the group can
    // be set, and the group set before the key is generated.
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_group_name(ctx.get(), "P-256") <= 0 ||
        EVP_PKEY_generate(ctx.get(), &key) <= 0)
        fail("cannot make a key");
    return PKeyPtr(key);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates that "hash" and "keyid:always" are worked out from, so
    // the subject's public key must already be set, and the issuer must already carry its key
    // identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        fail(std::string("cannot make extension ") + value);
    const int ok = X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
    X509_EXTENSION_free(ext);
    if (!ok)
        fail("cannot add an extension");
}

void setName(X509_NAME* name, const char* commonName)
{
    auto add = [name](const char* field, const char* value) {
        // The first -1 has the length taken from the terminating zero; the second -1 and the 0
        // append the field as a new name component.
        if (!X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1,
                                        -1, 0))
            fail("cannot set a certificate name");
    };
    add("C", "RU");
    add("O", "Demo portal (tests only)");
    add("CN", commonName);
}

// A certificate for key, signed by issuerKey (itself when issuer is null).
X509Ptr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                        const std::initializer_list<std::pair<int, const char*>>& extensions)
{
    X509Ptr cert(X509_new());
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    if (!cert || !X509_set_version(cert.get(), 2))
        fail("cannot make a certificate");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    // 120 random bits take at most 15 bytes, within the 20 that X.509 allows, and make a repeated
    // serial very unlikely.
    if (!serial || !BN_rand(serial.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        fail("cannot make a serial number");
    // Validity starts an hour back, so a clock slightly behind still accepts the certificate, and
    // ends 30 days from now.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400))
        fail("cannot set the validity");
    if (!X509_set_pubkey(cert.get(), key))
        fail("cannot set the public key");
    setName(X509_get_subject_name(cert.get()), commonName);
    // A self-signed certificate is its own signer, so its subject name must be set before the
    // issuer name is copied from it.
    X509* signer = issuer ? issuer : cert.get();
    if (!X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)))
        fail("cannot set the issuer");
    for (const auto& [nid, value] : extensions)
        addExtension(cert.get(), signer, nid, value);
    // Signing comes last because the signature covers all the fields set above; a later change
    // would invalidate it.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        fail("cannot sign a certificate");
    return cert;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileClose> openForWriting(const std::string& path, bool secret)
{
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "w"));
    // Thrown directly, not through fail(), because fopen leaves nothing in OpenSSL's error queue.
    if (!file)
        throw std::runtime_error("cannot write " + path);
    if (secret)
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return file;
}

void writeCertificate(const std::string& path, X509* cert)
{
    auto file = openForWriting(path, false);
    if (!PEM_write_X509(file.get(), cert))
        fail("cannot write " + path);
}

}  // namespace

TlsMaterial createTlsMaterial(const std::string& folder, const std::string& passphrase)
{
    TlsMaterial m;
    PKeyPtr caKey = newKey();
    // No issuer and no issuer key: the certificate is signed with its own key.
    m.ca = makeCertificate(caKey.get(), "Demo portal CA", nullptr, nullptr,
                           {{NID_basic_constraints, "critical,CA:TRUE"},
                            {NID_key_usage, "critical,keyCertSign,cRLSign"},
                            {NID_subject_key_identifier, "hash"}});

    m.serverKey = newKey();
    m.serverCertificate = makeCertificate(m.serverKey.get(), "127.0.0.1", m.ca.get(), caKey.get(),
                                          {{NID_basic_constraints, "critical,CA:FALSE"},
                                           {NID_key_usage, "critical,digitalSignature,keyAgreement"},
                                           {NID_ext_key_usage, "serverAuth"},
                                           {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                           {NID_subject_key_identifier, "hash"},
                                           {NID_authority_key_identifier, "keyid:always"}});

    PKeyPtr clientKey = newKey();
    X509Ptr client = makeCertificate(clientKey.get(), "Demo harvesting client", m.ca.get(), caKey.get(),
                                     {{NID_basic_constraints, "critical,CA:FALSE"},
                                      {NID_key_usage, "critical,digitalSignature"},
                                      {NID_ext_key_usage, "clientAuth"},
                                      {NID_subject_key_identifier, "hash"},
                                      {NID_authority_key_identifier, "keyid:always"}});

    writeCertificate(folder + "/ca.pem", m.ca.get());
    writeCertificate(folder + "/01cert.pem", client.get());
    const std::string keyPath = folder + "/01key.pem";
    auto keyFile = openForWriting(keyPath, true);
    // The passphrase is passed with its length, so OpenSSL does not prompt for one; the same
    // passphrase is needed to load the key.
    if (!PEM_write_PKCS8PrivateKey(keyFile.get(), clientKey.get(), EVP_aes_256_cbc(), passphrase.data(),
                                   static_cast<int>(passphrase.size()), nullptr, nullptr))
        fail("cannot write " + keyPath);
    return m;
}

std::string randomPassphrase()
{
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        fail("no random bytes");
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7". The 8 bytes make 16
    // characters.
    for (const unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace portal
