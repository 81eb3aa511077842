#include "harvest/connection/Connection.h"

#include "harvest/connection/ClientCertificate.h"
#include "harvest/connection/PortalAddress.h"
#include "harvest/connection/ProxyFile.h"
#include "platform/Failure.h"

using namespace Qt::StringLiterals;

namespace harvest {

Connection openConnection(const RunSettings& settings, const QString& certificateFolder,
                          const std::atomic<bool>* cancel, const std::function<void(const QString&)>& log)
{
    const platform::Outcome<> address = checkPortalAddress(settings.portalBase);
    if (!address)
        throw platform::Failure(address.error());

    Connection connection;
    connection.sslcontext = std::make_unique<TlsContext>();
    TlsContext& tls = *connection.sslcontext;
    tls.caFile = settings.caFile;
    const platform::Outcome<ClientCertificate> certificate =
        checkClientCertificate(certificateFolder, settings.keyPassphrase);
    if (certificate) {
        tls.certFile = certificate.value().certFile;
        tls.keyFile = certificate.value().keyFile;
        tls.keyPassphrase = settings.keyPassphrase;
    } else {
        log(certificate.error());
    }

    HttpLimits limits;
    limits.inactivitySeconds = settings.inactivityTimeoutSeconds;
    limits.deadlineSeconds = settings.requestDeadlineSeconds;
    limits.maxBodyBytes = settings.maxResponseBytes;
    connection.localhttp = std::make_unique<HttpClient>(tls, limits, cancel);

    if (const std::optional<ProxyLine> line = readProxyFile(settings.folder)) {
        log(u"Используем прокси "_s + shownProxy(*line));
        const platform::Outcome<Proxy> proxy = usableProxy(*line);
        if (!proxy)
            throw platform::Failure(proxy.error());
        connection.localhttp->setProxy(proxy.value());
    }
    return connection;
}

}  // namespace harvest
