/*
 * Makes self-signed certificates with OpenSSL. Both public functions go through writePair(), which
 * generates a P-256 key, fills in and signs a certificate with it, renders the two as PEM in
 * memory and then writes the files. The small deleters let unique_ptr free the OpenSSL objects on
 * early returns too.
 */
#include "tests/support/TestCertificates.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};

bool writeFile(const QString& path, BIO* bio)
{
    // data points into the BIO's own buffer: it is valid while bio lives and is not freed here.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
}

}  // namespace

namespace {

bool writePair(const QString& certPath, const QString& keyPath, const QByteArray& passphrase, const char* altName)
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertFree> cert(X509_new());
    if (!key || !cert)
        return false;
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // 3600 * 24 * 30 = 2,592,000 seconds, so the certificate is valid for 30 days from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("client"), -1, -1, 0);
    // The issuer equals the subject, as a self-signed certificate needs. name belongs to cert and
    // is not freed.
    X509_set_issuer_name(cert.get(), name);
    if (altName != nullptr) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altName);
        if (ext == nullptr)
            return false;
        // The certificate takes a copy, so ext is still ours to free; -1 appends it.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields set above. It returns the
    // signature's length, 0 on failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return false;

    std::unique_ptr<BIO, BioFree> certBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, BioFree> keyBio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_X509(certBio.get(), cert.get()) != 1)
        return false;
    const int written =
        passphrase.isEmpty()
            ? PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
            : PEM_write_bio_PKCS8PrivateKey(keyBio.get(), key.get(), EVP_aes_256_cbc(), passphrase.constData(),
                                            static_cast<int>(passphrase.size()), nullptr, nullptr);
    return written == 1 && writeFile(certPath, certBio.get()) && writeFile(keyPath, keyBio.get());
}

}  // namespace

bool WriteCertificatePair(const QString& certPath, const QString& keyPath, const QByteArray& passphrase)
{
    return writePair(certPath, keyPath, passphrase, nullptr);
}

bool WriteServerCertificate(const QString& certPath, const QString& keyPath)
{
    return writePair(certPath, keyPath, QByteArray(), "IP:127.0.0.1");
}
