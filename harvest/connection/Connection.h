#pragma once

#include "harvest/connection/HttpClient.h"
#include "harvest/seam/RunSettings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace harvest {

// The run's connection to the portal: its TLS context and its HTTP client,
// created at the run's start and released in its cleanup, on the run's thread.
struct Connection {
    std::unique_ptr<TlsContext> sslcontext;
    std::unique_ptr<HttpClient> localhttp;
};

// Sets up the run's connection from its settings, in this order:
//  - the portal address is checked before anything is sent to it (a fatal
//    platform::Failure when it cannot be used);
//  - the TLS context: the trust store, and the client certificate and key of
//    certificateFolder when they can be used (otherwise one log line says why
//    not, and the run goes without them);
//  - the HTTP client with the run's limits; cancel, once set, cuts a request in
//    flight short;
//  - the proxy of "proxy.txt" in settings.folder: logged as "Используем прокси
//    host:port" as the file writes it ("user:***@host:port" with credentials:
//    the password is never shown), then checked; a file that names no usable
//    proxy raises platform::Failure, so that the run never goes direct by
//    mistake.
// log adds one timestamped line to the run's log.
Connection openConnection(const RunSettings& settings, const QString& certificateFolder,
                          const std::atomic<bool>* cancel, const std::function<void(const QString&)>& log);

}  // namespace harvest
