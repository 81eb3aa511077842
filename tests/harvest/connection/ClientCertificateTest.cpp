#include "harvest/connection/ClientCertificate.h"

#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPhrase = "s3cret-Phrase";

class ClientCertificateTest : public testing::Test {
protected:
    QString cert() const { return dir.filePath(u"01cert.pem"_s); }
    QString key() const { return dir.filePath(u"01key.pem"_s); }
    platform::Outcome<harvest::ClientCertificate> check(const QByteArray& phrase)
    {
        return harvest::checkClientCertificate(dir.path(), phrase);
    }

    static void expectProblem(const platform::Outcome<harvest::ClientCertificate>& c, const QString& part)
    {
        EXPECT_FALSE(c.ok());
        EXPECT_TRUE(c.error().contains(part)) << c.error().toStdString();
        EXPECT_TRUE(c.error().endsWith(u", работаем без сертификата клиента"_s)) << c.error().toStdString();
        EXPECT_FALSE(c.error().contains(QString::fromUtf8(kPhrase)));
    }

    QTemporaryDir dir;
};

TEST_F(ClientCertificateTest, GoodPairWithThePassPhraseIsUsed)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    const platform::Outcome<harvest::ClientCertificate> c = check(kPhrase);
    ASSERT_TRUE(c.ok()) << c.error().toStdString();
    EXPECT_EQ(c.value().certFile, QDir(dir.path()).absoluteFilePath(u"01cert.pem"_s));
    EXPECT_EQ(c.value().keyFile, QDir(dir.path()).absoluteFilePath(u"01key.pem"_s));
    EXPECT_TRUE(c.error().isEmpty());
}

TEST_F(ClientCertificateTest, UnencryptedKeyNeedsNoPassPhrase)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), QByteArray()));
    EXPECT_TRUE(check(QByteArray()).ok());
}

TEST_F(ClientCertificateTest, MissingFilesAreNamed)
{
    expectProblem(check(kPhrase), u"Файлы сертификата клиента 01cert.pem и 01key.pem не найдены"_s);
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    QFile::remove(key());
    expectProblem(check(kPhrase), u"Файл сертификата клиента 01key.pem не найден"_s);
}

TEST_F(ClientCertificateTest, WrongOrMissingPassPhraseIsSaidWithoutShowingIt)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    expectProblem(check("wrong-phrase"), u"Ключ 01key.pem не расшифровывается заданной парольной фразой"_s);
    // An empty pass phrase must not make OpenSSL ask on a terminal.
    expectProblem(check(QByteArray()), u"не расшифровывается"_s);
}

TEST_F(ClientCertificateTest, KeyOfAnotherCertificateIsRefused)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    ASSERT_TRUE(WriteCertificatePair(dir.filePath(u"other.pem"_s), key(), kPhrase));
    expectProblem(check(kPhrase), u"Ключ 01key.pem не подходит к сертификату 01cert.pem"_s);
}

TEST_F(ClientCertificateTest, FilesThatAreNotPemAreRefused)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    QFile garbage(cert());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a certificate");
    garbage.close();
    expectProblem(check(kPhrase), u"Файл 01cert.pem не содержит сертификата"_s);

    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    QFile badKey(key());
    ASSERT_TRUE(badKey.open(QIODevice::WriteOnly));
    badKey.write("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    badKey.close();
    expectProblem(check(kPhrase), u"Файл 01key.pem не содержит закрытого ключа"_s);
}

TEST_F(ClientCertificateTest, AFolderInPlaceOfAFileCannotBeRead)
{
    ASSERT_TRUE(WriteCertificatePair(cert(), key(), kPhrase));
    QFile::remove(cert());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"01cert.pem"_s));
    expectProblem(check(kPhrase), u"Файл сертификата клиента 01cert.pem не удалось прочитать"_s);
}

}  // namespace
