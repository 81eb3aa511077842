#pragma once

#include <QByteArray>
#include <QString>

// Writes a fresh self-signed certificate and its key as PEM files, the key
// encrypted with passphrase unless it is empty. Returns false on failure.
bool WriteCertificatePair(const QString& certPath, const QString& keyPath, const QByteArray& passphrase);

// Writes a fresh self-signed server certificate for 127.0.0.1 (subject
// alternative name IP:127.0.0.1) and its unencrypted key. Returns false on failure.
bool WriteServerCertificate(const QString& certPath, const QString& keyPath);
