#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

namespace harvest {

// The TLS client certificate "01cert.pem" and its key "01key.pem", looked up in
// a folder (the working directory for a run) and checked before the run uses
// them: both files exist and are readable PEM, the key opens with the pass
// phrase, and the key belongs to the certificate.
struct ClientCertificate {
    QString certFile;  // absolute paths
    QString keyFile;
};

// The usable pair in folder. When it cannot be used, the failure is one log
// line saying why (the run then goes without a client certificate); it never
// contains the pass phrase.
platform::Outcome<ClientCertificate> checkClientCertificate(const QString& folder, const QByteArray& keyPassphrase);

}  // namespace harvest
