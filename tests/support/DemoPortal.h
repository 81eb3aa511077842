#pragma once

#include "harvest/seam/RunSettings.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Test helpers around the demo portal (demo-portal/): an HTTPS replica of the
// procurement portal on 127.0.0.1 with generated and hand-written plans and
// switchable faults. Linux only (the portal runs as a child process).
//
//   testsupport::DemoPortal portal;                       // started, listening
//   harvest::RunSettings s = testsupport::portalRunSettings(portal, folder.path());
//   portal.addFault(u"fail"_s, u"path=/epz/orderplan/search/&count=1&status=503"_s);
//   ... run the harvest ...
//   for (const auto& r : portal.requests()) ...            // what the tool asked for
//
// Fault kinds and parameters (see "demo-portal --help" and demo-portal/README.md):
// every kind takes path=PREFIX (of the path and query as sent), contains=TEXT
// and count=N (only the next N matching requests); then
//   maintenance                 the registry search answers 434
//   fail status=S reason=R      answer S with reason phrase R (the tool's error message)
//   stall seconds=T | ms=T      send nothing for T, then answer
//   slow chunk=B ms=T           send the body B bytes at a time with T ms pauses
//   redirect hops=N             N redirects before the page; to=none: one redirect
//                               status without Location; to=URL: one redirect to URL
//   cut after=B                 close the connection after B body bytes (default: half)
//   bad-utf8, no-markers, open-tr, huge-colspan   change the page's markup
//   hide-entry                  the last entry block of a result page is hidden from the tool
//   client-cert                 the TLS handshake requires a client certificate
// Answers of fail, maintenance and cut close their connection (the next request
// makes a new one); every other answer keeps it open for reuse.
namespace testsupport {

// One request of the portal's log.
struct PortalRequest {
    qint64 arrivalMs = 0;  // the request had been read (portal's monotonic clock, ms)
    qint64 doneMs = 0;     // the last byte of the answer had been sent
    QString method;
    QString target;      // path and query as sent
    int status = 0;      // status answered
    QString connection;  // client "address:port": equal for requests on one connection
    QString tls;         // "new" or "resumed" when a handshake preceded this request on its connection, else "-"
    QString faults;      // fault kinds applied, comma-separated; "-" when none

    bool handshake() const { return tls != QLatin1String("-"); }
};

struct FetchOptions {
    bool clientCertificate = false;  // present 01cert.pem / 01key.pem
    bool followRedirects = false;    // at most 5
    long timeoutMs = 30000;          // for the whole transfer
};

// The outcome of fetch().
struct FetchResult {
    long status = 0;  // HTTP status of the last response; 0 when none came
    QString reason;   // its reason phrase
    QByteArray body;  // as received
    QString error;    // libcurl's message when the transfer failed; empty on success
};

class DemoPortal {
public:
    // Starts demo-portal on a free port in a fresh temporary folder, with extra
    // command-line switches (e.g. {"--page-size", "2"}), and waits until it
    // listens. Throws std::runtime_error when it does not start within 20 s.
    explicit DemoPortal(const QStringList& switches = {});
    // Stops the portal and removes its folder.
    ~DemoPortal();
    DemoPortal(const DemoPortal&) = delete;
    DemoPortal& operator=(const DemoPortal&) = delete;

    int port() const { return m_port; }
    QString baseUrl() const { return m_base; }  // "https://127.0.0.1:PORT", no trailing slash
    QString url(const QString& target) const { return m_base + target; }
    QString caFile() const { return m_folder.file(QStringLiteral("ca.pem")); }
    QString folder() const { return m_folder.path(); }  // 01cert.pem, 01key.pem, ca.pem, requests.tsv; ends with '/'
    QByteArray passphrase() const { return m_passphrase; }  // of 01key.pem

    // Copies 01cert.pem and 01key.pem into another folder (the tool reads them
    // from its working directory).
    void installClientCertificate(const QString& toFolder) const;

    // GET /__control?query (presenting the client certificate, so that it works
    // while client-cert is in force). Throws std::runtime_error with the portal's
    // answer when refused.
    void control(const QString& query) const;
    // Adds a fault rule, e.g. addFault(u"stall"_s, u"path=/epz/orderplan/pg2020/&seconds=3"_s).
    void addFault(const QString& kind, const QString& params = {}) const;
    // Back to the state right after start: start-up faults only, start-up page size, empty log.
    void reset() const;

    // The request log so far; control and log requests are not in it.
    QList<PortalRequest> requests() const;

    // GET of a target ("/epz/...") or a full URL, verifying the server against caFile().
    FetchResult fetch(const QString& targetOrUrl, const FetchOptions& options = {}) const;

private:
    void stop();

    TempFolder m_folder;
    int m_pid = -1;
    int m_stdinPipe = -1;  // the portal ends when this closes
    int m_port = 0;
    QString m_base;
    QByteArray m_passphrase;
};

// Settings of a harvest run against the portal that write into folder (ends
// with '/'): the portal's base address, CA and key pass phrase; a 10 s
// inactivity time-out, a 50 ms pause after a failed attempt, the workbook made
// but not opened.
harvest::RunSettings portalRunSettings(const DemoPortal& portal, const QString& folder);

}  // namespace testsupport
