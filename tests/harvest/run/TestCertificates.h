#pragma once

#include <QByteArray>
#include <QString>

// Writes a fresh self-signed certificate and its key as PEM files, the key
// encrypted with passphrase unless it is empty. Returns false on failure.
bool WriteCertificatePair(const QString& certPath, const QString& keyPath, const QByteArray& passphrase);
