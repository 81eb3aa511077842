#pragma once

#include <QByteArray>
#include <QString>

namespace harvest {

// The TLS client certificate "01cert.pem" and its key "01key.pem", looked up in
// a folder (the working directory for a run) and checked before the run uses
// them: both files exist and are readable PEM, the key opens with the pass
// phrase, and the key belongs to the certificate.
struct ClientCertificate {
    bool usable = false;
    QString certFile;  // absolute paths, set when usable
    QString keyFile;
    // When not usable: one log line saying why; the run then goes without a
    // client certificate. Never contains the pass phrase.
    QString problem;
};

ClientCertificate checkClientCertificate(const QString& folder, const QByteArray& keyPassphrase);

}  // namespace harvest
