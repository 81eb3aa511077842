#pragma once

#include "Certificates.h"
#include "Faults.h"
#include "Fixtures.h"
#include "RequestLog.h"
#include "Transforms.h"
#include "World.h"

#include <openssl/ssl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace portal {

struct PortalOptions {
    std::string folder;  // certificates and the request log go here
    int port = 0;        // 0: any free port
    int baseYear = 0;
    std::size_t pageSize = 500;  // search entries a page
    int keepAliveSeconds = 30;
    std::vector<FaultRule> startFaults;  // in force from the start and again after a reset
};

// The HTTPS server: routes the portal's addresses to the page renderers, applies
// the fault rules, answers the control and log requests, and logs every portal
// request. Listens on 127.0.0.1 only.
class PortalServer {
public:
    PortalServer(PortalOptions options, const World& world, const FixtureSet& fixtures, const TlsMaterial& tls);
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // Binds the listening socket; returns the port. Throws std::runtime_error.
    int bind();
    // Accepts connections until stop(); call on a thread of its own after bind().
    void run();
    void stop();

    const std::string& base() const { return m_base; }

private:
    struct Page {
        int status = 200;
        std::string body;
        PageKind kind = PageKind::Other;
    };

    bool setupTls(SSL_CTX& ctx);
    void handle(const httplib::Request& req, httplib::Response& res);
    void control(const std::string& query, httplib::Response& res);
    void reset();
    Page page(const std::string& target) const;
    Page searchPage(const std::string& query) const;
    Page notFound() const;
    void deliver(const httplib::Request& req, httplib::Response& res, Page page, const FaultPlan& plan);
    void answerRaw(const httplib::Request& req, httplib::Response& res, int status, const std::string& reason);
    void cutMidBody(const httplib::Request& req, httplib::Response& res, const Page& page, long long after);
    void redirect(httplib::Response& res, int status, int hopsLeft, const std::string& target);
    // One redirect status with the Location to (none when to is "none").
    void redirectTo(httplib::Response& res, int status, const std::string& to);
    bool sleepFor(int milliseconds) const;

    PortalOptions m_options;
    const World& m_world;
    const FixtureSet& m_fixtures;
    const TlsMaterial& m_tls;
    std::string m_base;
    FaultBoard m_faults;
    RequestLog m_log;
    std::atomic<std::size_t> m_pageSize;
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<httplib::SSLServer> m_server;
};

}  // namespace portal
