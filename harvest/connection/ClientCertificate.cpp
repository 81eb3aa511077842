#include "harvest/connection/ClientCertificate.h"

#include "platform/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

const QString kCertName = u"01cert.pem"_s;
const QString kKeyName = u"01key.pem"_s;
const QString kGoingWithout = u", работаем без сертификата клиента"_s;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// Hands OpenSSL the pass phrase; never prompts on a terminal.
int passphraseCallback(char* buffer, int size, int /*rwflag*/, void* user)
{
    const auto* phrase = static_cast<const QByteArray*>(user);
    const int length = static_cast<int>(std::min<qsizetype>(phrase->size(), size));
    std::memcpy(buffer, phrase->constData(), static_cast<size_t>(length));
    return length;
}

// A read-only BIO over bytes that outlive it.
std::unique_ptr<BIO, BioFree> memoryBio(const QByteArray& bytes)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// Why the pair cannot be used; nullopt when it can.
std::optional<QString> problemOf(const QString& certPath, const QString& keyPath, const QByteArray& passphrase)
{
    const bool haveCert = QFileInfo::exists(certPath);
    const bool haveKey = QFileInfo::exists(keyPath);
    if (!haveCert && !haveKey)
        return u"Файлы сертификата клиента "_s + kCertName + u" и "_s + kKeyName + u" не найдены"_s;
    if (!haveCert || !haveKey)
        return u"Файл сертификата клиента "_s + (haveCert ? kKeyName : kCertName) + u" не найден"_s;
    if (!isReadableFile(certPath))
        return u"Файл сертификата клиента "_s + kCertName + u" не удалось прочитать"_s;
    if (!isReadableFile(keyPath))
        return u"Файл ключа клиента "_s + kKeyName + u" не удалось прочитать"_s;

    QFile certFile(certPath);
    if (!certFile.open(QIODevice::ReadOnly))
        return u"Файл сертификата клиента "_s + kCertName + u" не удалось прочитать"_s;
    const platform::Outcome<QByteArray> certPem = platform::readBounded(certFile);
    if (!certPem)
        return u"Файл сертификата клиента "_s + kCertName + u" не удалось прочитать: "_s + certPem.error();
    const auto certBio = memoryBio(certPem.value());
    const std::unique_ptr<X509, X509Free> cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr)
                                                       : nullptr);
    if (!cert)
        return u"Файл "_s + kCertName + u" не содержит сертификата в формате PEM"_s;

    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return u"Файл ключа клиента "_s + kKeyName + u" не удалось прочитать"_s;
    const platform::Outcome<QByteArray> keyRead = platform::readBounded(keyFile);
    if (!keyRead)
        return u"Файл ключа клиента "_s + kKeyName + u" не удалось прочитать: "_s + keyRead.error();
    const QByteArray& keyPem = keyRead.value();
    const auto keyBio = memoryBio(keyPem);
    QByteArray phrase = passphrase;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, &passphraseCallback, &phrase) : nullptr);
    phrase.fill('\0');
    if (!key) {
        const bool encrypted =
            keyPem.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || keyPem.contains("Proc-Type: 4,ENCRYPTED");
        if (encrypted)
            return u"Ключ "_s + kKeyName + u" не расшифровывается заданной парольной фразой"_s;
        return u"Файл "_s + kKeyName + u" не содержит закрытого ключа в формате PEM"_s;
    }
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        return u"Ключ "_s + kKeyName + u" не подходит к сертификату "_s + kCertName;
    return std::nullopt;
}

}  // namespace

platform::Outcome<ClientCertificate> checkClientCertificate(const QString& folder, const QByteArray& keyPassphrase)
{
    const QDir dir(folder);
    const QString certPath = dir.absoluteFilePath(kCertName);
    const QString keyPath = dir.absoluteFilePath(kKeyName);
    const std::optional<QString> problem = problemOf(certPath, keyPath, keyPassphrase);
    // Leave no error behind for the TLS connections of this thread.
    ERR_clear_error();
    if (problem)
        return platform::failed(*problem + kGoingWithout);
    return ClientCertificate{certPath, keyPath};
}

}  // namespace harvest
