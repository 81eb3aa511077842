#pragma once

#include "harvest/connection/ProxyFile.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace harvest {

// The TLS settings of the run's client: the trust store for the portal's
// certificate and, when usable, the client certificate and its key.
struct TlsContext {
    QString caFile;    // empty: the system's trust store
    QString certFile;  // absolute path of "01cert.pem"; empty: no client certificate
    QString keyFile;   // absolute path of "01key.pem"
    QByteArray keyPassphrase;
};

// Limits and scheme of the client's requests.
struct HttpLimits {
    // Seconds without any progress after which a request fails ("Request aborted on timeout").
    int inactivitySeconds = 120;
    // Seconds a request may take in all, however steadily it trickles.
    int deadlineSeconds = 600;
    // The most a response body may hold: a larger one fails the request while
    // it is received (the body is never read past it).
    qint64 maxBodyBytes = qint64(64) * 1024 * 1024;
    // Plain http besides https (tests of the client against a loopback
    // listener only; a run always goes over https).
    bool plainHttp = false;
};

// The run's HTTPS client: one libcurl easy handle (OpenSSL), created, used and
// released on the run's thread, reused for every request so that connections
// and the portal's cookies last the whole run. HTTP/1.1 GET only; TLS 1.2 only;
// https addresses only, and redirects only to https addresses, at most 5 in a
// row; the server's certificate is always verified (chain and host name).
//
// A request fails with a transient platform::Failure, to be tried again, when the
// connection or the TLS handshake fails, after inactivitySeconds without
// progress ("Request aborted on timeout"), after deadlineSeconds in all, and
// when the final answer is not the page: a status of 400 or higher, or a
// redirect status that names no address (message: the reason phrase). A body
// larger than maxBodyBytes fails with a failure of its own kind,
// BodyTooLarge (transient, so that it counts as a failed request, but not to
// be repeated: the same body is over the limit again). It fails
// with a fatal platform::Failure when repeating it cannot help: a certificate that
// does not verify, a trust store, client certificate or key that cannot be
// used, an address that is not https (also as a redirect's target) or cannot
// be parsed.
class HttpClient {
public:
    // cancel, when given, cuts a request in flight short once it is set.
    HttpClient(const TlsContext& tls, const HttpLimits& limits, const std::atomic<bool>* cancel = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the following requests through the HTTP proxy host:port, with its
    // user name and password (Basic authentication) when the proxy has them.
    // They go to libcurl as options of their own, never inside an address that
    // could reach a message.
    void setProxy(const Proxy& proxy);

    // Empties the receive buffer and sends a GET for url; returns when the whole
    // response is in. Returns false when the cancel flag cut it short. Raises
    // platform::Failure (transient or fatal, see above) when it fails; the body
    // and status stay readable.
    [[nodiscard]] bool get(const QString& url);

    // The receive buffer: the last response's body, undecoded.
    const QByteArray& body() const;
    // The last response's status code; 0 when no response was received.
    long status() const;
    // Connections opened so far (each a TLS handshake for an https portal).
    long connectionsMade() const;
    // Redirects the last request followed: the portal answered it 1 + this many times.
    long redirectsFollowed() const;

    struct Handle;

private:
    std::unique_ptr<Handle> m_handle;
    bool m_plainHttp = false;
};

// The address as sent: blanks, control characters and bytes outside ASCII are
// written in percent form, as a browser does; everything else stays.
QByteArray requestAddress(const QString& url);

}  // namespace harvest
