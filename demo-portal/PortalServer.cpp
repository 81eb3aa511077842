/*
 * Answers an HTTPS demo portal on the loopback address, with faults applied on request. The
 * constructor sets up TLS and installs one pre-routing handler, so each routed request goes to
 * handle(), which picks a control, log or hop answer or asks the fault board for a plan. page()
 * turns a target into a Page and deliver() writes it, changed, cut or slowed as the plan says. A
 * thread-local note carries what the handler learned to the logger. The order of use is construct,
 * bind(), run() on its own thread, then stop(); bind() also sets the base address that rendered
 * links use.
 */
#include "PortalServer.h"

#include "CustomerPages.h"
#include "FaultAnswers.h"
#include "Layout.h"
#include "PlanSchedulePages.h"
#include "PurchasePlanPages.h"
#include "SearchPage.h"
#include "Text.h"

#include <httplib.h>
#include <sys/socket.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace portal {

namespace {

// Connections whose handshake completed and that have not yet carried a
// request: the next request on such a connection is the first after a handshake.
class HandshakeTracker {
public:
    void completed(const SSL* ssl)
    {
        std::lock_guard lock(m_mutex);
        m_fresh.insert(ssl);
    }
    // "new", "resumed" or "-" for a request on this connection.
    std::string takeState(const SSL* ssl)
    {
        // Handshakes and requests run on several pool threads, so the set is only touched under
        // the lock.
        std::lock_guard lock(m_mutex);
        // Erasing makes the answer one-shot: the first request on a connection finds its entry,
        // and later keep-alive requests find none and get "-". A null ssl is tested first and gets
        // "-" too.
        if (!ssl || m_fresh.erase(ssl) == 0)
            return "-";
        return SSL_session_reused(ssl) ? "resumed" : "new";
    }

private:
    std::mutex m_mutex;
    std::set<const SSL*> m_fresh;
};

// Global because OpenSSL's info callback is a plain function with no user argument through which a
// tracker could be passed.
HandshakeTracker g_handshakes;

void infoCallback(const SSL* ssl, int where, int /*ret*/)
{
    // OpenSSL calls this for many state changes and passes a bit mask, so the completed handshake
    // is picked out by its bit.
    if (where & SSL_CB_HANDSHAKE_DONE)
        g_handshakes.completed(ssl);
}

// Asks for a client certificate, and insists on it, only while the rule is in
// force; sessions made under the other setting are not resumed.
int clientHello(SSL* ssl, int* /*alert*/, void* arg)
{
    // The pointer is the one setupTls() registered, &m_faults. The board is declared before
    // m_server in PortalServer, so it is destroyed after the server that uses it.
    const auto* faults = static_cast<const FaultBoard*>(arg);
    static const unsigned char kOpen[] = "demo-portal";
    static const unsigned char kStrict[] = "demo-portal/cert";
    if (faults->clientCertificateRequired()) {
        // SSL_VERIFY_FAIL_IF_NO_PEER_CERT counts only together with SSL_VERIFY_PEER. Without it a
        // client that sends no certificate would still complete the handshake.
        SSL_set_verify(ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // The separate context forces a full handshake after the rule changes; otherwise a session
        // made without a certificate could be resumed past the demand for one. The size less one
        // leaves out the terminating null, giving 16 bytes here and 11 for the open context.
        SSL_set_session_id_context(ssl, kStrict, sizeof kStrict - 1);
    } else {
        SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
        SSL_set_session_id_context(ssl, kOpen, sizeof kOpen - 1);
    }
    return SSL_CLIENT_HELLO_SUCCESS;
}

// What the handler learned about the request in hand, for the logger, which
// httplib calls on the same thread once the answer is written.
struct RequestNote {
    // True from the pre-routing handler until the logger has used the note. False in the logger
    // means that the request never reached the handler.
    bool valid = false;
    bool logged = true;
    long long arrivalMs = 0;
    std::string connection;
    std::string tls;
    std::string faults;
};

// One note per thread is enough because a pool thread answers one request at a time, and it needs
// no lock.
thread_local RequestNote t_note;

// A text shorter than the prefix compares unequal, so "/__c" does not match "/__control" and
// nothing is thrown.
bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Matches the whole path exactly, so the caller must strip the query first. A trailing slash or an
// unlisted path gives Other.
PageKind kindOfPath(const std::string& path)
{
    if (path == "/epz/orderplan/search/results.html")
        return PageKind::Search;
    if (path == "/epz/orderplan/purchase-plan/card/common-info.html")
        return PageKind::PurchasePlan;
    if (path == "/epz/orderplan/purchase-plan/printForm/viewXml.html")
        return PageKind::PurchasePrintForm;
    if (path == "/epz/orderplan/pg2020/general-info.html")
        return PageKind::PlanSchedule;
    if (path == "/epz/orderplan/os/printForm/view.html")
        return PageKind::PlanSchedulePrintForm;
    if (path == "/epz/organization/view/info.html")
        return PageKind::Customer;
    if (path == "/epz/organization/view/card.html")
        return PageKind::Card;
    return PageKind::Other;
}

}  // namespace

// The world, fixtures and TLS material are held by reference and must outlive the server.
// m_options is declared first, so the log and page size are initialised from the member after the
// move and not from the emptied parameter.
PortalServer::PortalServer(PortalOptions options, const World& world, const FixtureSet& fixtures,
                           const TlsMaterial& tls)
    : m_options(std::move(options)),
      m_world(world),
      m_fixtures(fixtures),
      m_tls(tls),
      m_log(m_options.folder + "/requests.tsv"),
      m_pageSize(m_options.pageSize)
{
    for (const FaultRule& rule : m_options.startFaults)
        m_faults.add(rule);
    // httplib runs this callback inside the SSLServer constructor, so m_tls and m_faults must
    // already be initialised. A false result leaves the server invalid, which the next check turns
    // into an exception.
    m_server = std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) { return setupTls(ctx); });
    if (!m_server->is_valid())
        throw std::runtime_error("cannot set up TLS");
    // A connection keeps its pool thread for as long as it lives, idle keep-alive time included,
    // so 48 bounds the connections served at once. Stalled and slow answers hold a thread as well.
    // httplib takes ownership of the pool.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // Answers go out at once rather than waiting on the client's delayed ACK.
    m_server->set_tcp_nodelay(true);
    // High enough that the idle timeout, and not the request count, normally ends a connection.
    m_server->set_keep_alive_max_count(1000000);
    m_server->set_keep_alive_timeout(m_options.keepAliveSeconds);
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(60);
    // Every request is answered here, before httplib's own routing (whose
    // std::regex matching would recurse once per character of the path).
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Pool threads are reused, so the note starts blank or fault names from an earlier request
        // would show up in this one's log entry.
        t_note = RequestNote{};
        t_note.valid = true;
        // Control and log requests stay out of the log, so reading it does not change it.
        t_note.logged = !startsWith(req.target, "/__control") && !startsWith(req.target, "/__log");
        t_note.arrivalMs = nowMs();
        t_note.connection = req.remote_addr + ":" + std::to_string(req.remote_port);
        // This consumes the connection's handshake mark, so it must run once per request. An
        // unlogged control request that comes first on a connection uses the mark up as well.
        t_note.tls = g_handshakes.takeState(req.ssl);
        handle(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        // An exception_ptr can be inspected only by rethrowing it. The catch-all covers thrown
        // values not derived from std::exception.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::cerr << "demo-portal: " << req.target << ": " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "demo-portal: " << req.target << ": unknown failure" << std::endl;
        }
        res.status = 500;
        res.set_content(errorPage(500, "Internal Server Error"), kHtmlType);
    });
    m_server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const RequestNote note = t_note.valid ? t_note : RequestNote{};
        // Cleared after the copy, so a later request on this thread that fails before the handler
        // cannot inherit this arrival time or connection. Such a request is logged from httplib's
        // own data instead, with "-" for TLS.
        t_note.valid = false;
        if (!note.logged)
            return;
        LogEntry entry;
        entry.arrivalMs = note.valid ? note.arrivalMs : nowMs();
        entry.doneMs = nowMs();
        entry.method = req.method;
        entry.target = req.target;
        entry.status = res.status;
        entry.connection = note.valid ? note.connection : req.remote_addr + ":" + std::to_string(req.remote_port);
        entry.tls = note.valid ? note.tls : "-";
        entry.faults = note.faults;
        m_log.add(std::move(entry));
    });
}

// Defined here because the header only forward-declares httplib::SSLServer, and unique_ptr needs
// the complete type to delete it.
PortalServer::~PortalServer() = default;

bool PortalServer::setupTls(SSL_CTX& ctx)
{
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    // The certificate and key are both loaded before the check, which compares the one with the
    // other.
    if (SSL_CTX_use_certificate(&ctx, m_tls.serverCertificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(&ctx, m_tls.serverKey.get()) != 1 || SSL_CTX_check_private_key(&ctx) != 1)
        return false;
    // The CA is needed twice: the store verifies client certificates, and the client CA list names
    // the accepted issuer in the certificate request.
    if (X509_STORE_add_cert(SSL_CTX_get_cert_store(&ctx), m_tls.ca.get()) != 1 ||
        SSL_CTX_add_client_CA(&ctx, m_tls.ca.get()) != 1)
        return false;
    // These are the defaults for the open setting, with the same context bytes as kOpen.
    // clientHello() sets both values again for each connection.
    static const unsigned char kContext[] = "demo-portal";
    SSL_CTX_set_session_id_context(&ctx, kContext, sizeof kContext - 1);
    SSL_CTX_set_verify(&ctx, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_info_callback(&ctx, infoCallback);
    SSL_CTX_set_client_hello_cb(&ctx, clientHello, &m_faults);
    return true;
}

// Port 0 lets the system choose. Both ways of binding are brought to one failure test, where a
// port of zero or less throws.
int PortalServer::bind()
{
    int port = m_options.port;
    if (port == 0)
        port = m_server->bind_to_any_port("127.0.0.1");
    else if (!m_server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_options.port));
    // Built from the port really bound, so bind() must come before any page is rendered.
    m_base = "https://127.0.0.1:" + std::to_string(port);
    return port;
}

void PortalServer::run()
{
    m_server->listen_after_bind();
}

void PortalServer::stop()
{
    // The flag is set before the server is told to stop, so handlers waiting in sleepFor() give up
    // and release their pool threads.
    m_stopping = true;
    m_server->stop();
}

// Returns true once the full time has passed and false if stop() cut it short. Waiting in slices
// of at most 20 ms keeps shutdown prompt: 50 ms is slept as about 20, 20 and 10. A time of zero or
// less returns true at once unless the server is stopping.
bool PortalServer::sleepFor(int milliseconds) const
{
    const long long until = nowMs() + milliseconds;
    while (!m_stopping) {
        const long long left = until - nowMs();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 20)));
    }
    return false;
}

void PortalServer::handle(const httplib::Request& req, httplib::Response& res)
{
    const std::string& target = req.target;
    const std::size_t question = target.find('?');
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);

    if (req.method != "GET" && req.method != "HEAD") {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content(errorPage(405, "Method Not Allowed"), kHtmlType);
        return;
    }
    // The control, log and hop addresses are handled before the fault board is asked, so fault
    // rules do not touch them.
    if (startsWith(target, "/__control")) {
        control(query, res);
        return;
    }
    if (startsWith(target, "/__log")) {
        res.set_content(m_log.tsv(), "text/tab-separated-values; charset=utf-8");
        return;
    }
    if (startsWith(target, "/__hop")) {
        // One step of a redirect chain: further hops, or the page the chain began with.
        const auto params = text::parseQuery(query);
        // While left is above zero another redirect goes out; at zero the page named by "to" is
        // delivered with an empty plan, so the end of a chain meets no further fault.
        const int left = static_cast<int>(text::toNumber(text::queryValue(params, "left"), 0, 100, 0));
        const std::string to = text::queryValue(params, "to", "/");
        if (left > 0)
            redirect(res, static_cast<int>(text::toNumber(text::queryValue(params, "status"), 300, 399, 302)), left,
                     to);
        else
            deliver(req, res, page(to), FaultPlan{});
        return;
    }

    const FaultPlan plan = m_faults.take(target);
    t_note.faults = plan.names;
    // The stall comes before everything else and can precede either a fault answer or the normal
    // page. If the server stops meanwhile, the handler returns without filling in the response.
    if (plan.stallMs > 0 && !sleepFor(plan.stallMs))
        return;
    // A fault answer replaces the page. A redirect with its own destination is sent once, one
    // without starts a chain of hops back to the requested target, and other kinds send a raw
    // status and reason.
    if (plan.answer) {
        if (plan.answer->kind == FaultKind::Redirect && !plan.answer->to.empty())
            redirectTo(res, plan.answer->status, plan.answer->to);
        else if (plan.answer->kind == FaultKind::Redirect)
            redirect(res, plan.answer->status, plan.answer->hops, target);
        else
            answerRaw(req, res, plan.answer->status, plan.answer->reason);
        return;
    }
    deliver(req, res, page(target), plan);
}

void PortalServer::deliver(const httplib::Request& req, httplib::Response& res, Page p, const FaultPlan& plan)
{
    // Transforms run first, so a cut or slow delivery works on the changed body.
    if (plan.transforms)
        p.body = applyTransforms(std::move(p.body), plan.transforms, p.kind);
    // A cut wins over slow delivery when a plan holds both, because it returns here.
    if (plan.cut) {
        cutMidBody(req, res, p, plan.cut->after);
        return;
    }
    res.status = p.status;
    if (plan.slow) {
        // httplib calls the provider after this function has returned, so the body is shared with
        // the lambda and not left in a local.
        auto body = std::make_shared<std::string>(std::move(p.body));
        const std::size_t chunk = plan.slow->chunk;
        const int pause = plan.slow->milliseconds;
        res.set_content_provider(body->size(), kHtmlType,
                                 [this, body, chunk, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // With a body of 2500 bytes and a chunk of 1000 the writes
                                     // are 1000, 1000 and 500 bytes, with a pause after the first
                                     // two only.
                                     const std::size_t n = std::min(chunk, body->size() - offset);
                                     if (!sink.write(body->data() + offset, n))
                                         return false;
                                     // Returning false ends the transfer, which happens when the
                                     // client has gone or the server stops during a pause.
                                     return offset + n >= body->size() || sleepFor(pause);
                                 });
        return;
    }
    res.set_content(std::move(p.body), kHtmlType);
}

// One request may combine an action, a page size and a fault, applied in that order, so a reset
// can be followed by new settings. If a later step throws, the answer is 400 and the earlier steps
// stay in force.
void PortalServer::control(const std::string& query, httplib::Response& res)
{
    const auto params = text::parseQuery(query);
    try {
        const std::string action = text::queryValue(params, "action");
        if (action == "reset")
            reset();
        else if (action == "clear-log")
            m_log.clear();
        else if (action == "clear-faults")
            m_faults.clear();
        else if (!action.empty())
            throw std::invalid_argument("unknown action '" + action + "'");
        if (text::hasQueryValue(params, "page-size")) {
            // The fallback 0 lies outside the permitted range, so it marks a bad value for the
            // test below.
            const long long size = text::toNumber(text::queryValue(params, "page-size"), 1, 100000, 0);
            if (size < 1)
                throw std::invalid_argument("page-size must be a whole number from 1 to 100000");
            m_pageSize = static_cast<std::size_t>(size);
        }
        if (text::hasQueryValue(params, "fault")) {
            // The remaining parameters belong to the fault itself; those used by this function are
            // taken out before parsing.
            std::vector<text::QueryParam> rest;
            for (const auto& p : params)
                if (p.first != "fault" && p.first != "action" && p.first != "page-size")
                    rest.push_back(p);
            m_faults.add(parseFault(text::queryValue(params, "fault"), rest));
        }
        res.set_content("ok\n", "text/plain; charset=utf-8");
    } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(std::string("error: ") + e.what() + "\n", "text/plain; charset=utf-8");
    }
}

// Restores the faults and page size from the start options and empties the log. The port and base
// address stay as bound.
void PortalServer::reset()
{
    m_faults.clear();
    for (const FaultRule& rule : m_options.startFaults)
        m_faults.add(rule);
    m_pageSize = m_options.pageSize;
    m_log.clear();
}

PortalServer::Page PortalServer::notFound() const
{
    Frame frame;
    frame.title = "Страница не найдена";
    frame.breadcrumbs = {{"Страница не найдена", ""}};
    return Page{
        404,
        renderDocument(frame,
                       "<div class=\"error-page\"><h1>Страница не найдена</h1><p>Запрашиваемая страница не существует "
                       "или была удалена.</p></div>\n"),
        PageKind::Other};
}

// Generated plans and fixtures pass the same filter and are then sorted together, so the result
// does not show which source an entry came from.
PortalServer::Page PortalServer::searchPage(const std::string& query) const
{
    const SearchRequest request = SearchRequest::fromQuery(text::parseQuery(query));
    std::vector<Listing> listings;
    for (const Plan* plan : m_world.find(request.phrase))
        if (request.accepts(plan->kind, plan->structured, plan->year))
            listings.push_back(listingOf(m_world, *plan, m_base));
    for (const Fixture* fixture : m_fixtures.find(request.phrase))
        if (request.accepts(fixture->kind, fixture->structured, fixture->year))
            listings.push_back(listingOf(*fixture, m_base));
    sortListings(listings);
    return Page{200, renderSearchPage(request, listings, m_pageSize.load()), PageKind::Search};
}

// Looks for a literal fixture for the whole target first, then a fixture by identifier, then a
// generated plan. Fixtures therefore override generated data with the same identifier.
PortalServer::Page PortalServer::page(const std::string& target) const
{
    const std::size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    const PageKind kind = kindOfPath(path);

    // Matched with the query included and whatever the path, so a fixture can supply an address
    // that kindOfPath() does not know.
    if (const std::string* literal = m_fixtures.page(target))
        return Page{200, withBase(*literal, m_base), kind};

    const auto params = text::parseQuery(query);
    // A fixture that lacks the requested document gives a 404; the generated world is not tried in
    // its place.
    auto fromFixture = [&](const std::optional<std::string>& content) {
        return content ? Page{200, withBase(*content, m_base), kind} : notFound();
    };
    switch (kind) {
        case PageKind::Search:
            return searchPage(query);
        case PageKind::PurchasePlan:
        case PageKind::PurchasePrintForm: {
            const std::string guid = text::queryValue(params, "guid");
            if (const Fixture* f = m_fixtures.purchasePlanByGuid(guid))
                return fromFixture(kind == PageKind::PurchasePlan ? f->planPage : f->printForm);
            if (const Plan* plan = m_world.purchasePlanByGuid(guid))
                return Page{200,
                            kind == PageKind::PurchasePlan ? renderPurchasePlanPage(m_world, *plan, m_base)
                                                           : renderPurchasePlanPrintForm(m_world, *plan),
                            kind};
            return notFound();
        }
        case PageKind::PlanSchedule: {
            const std::string number = text::queryValue(params, "plan-number");
            if (const Fixture* f = m_fixtures.planScheduleByNumber(number))
                return fromFixture(f->planPage);
            if (const Plan* plan = m_world.planScheduleByNumber(number))
                return Page{200, renderPlanSchedulePage(m_world, *plan, m_base), kind};
            return notFound();
        }
        case PageKind::PlanSchedulePrintForm: {
            const std::string id = text::queryValue(params, "printFormId");
            if (const Fixture* f = m_fixtures.planScheduleByPrintForm(id))
                return fromFixture(f->printForm);
            if (const Plan* plan = m_world.planScheduleByPrintForm(id))
                return Page{200, renderPlanSchedulePrintForm(m_world, *plan), kind};
            return notFound();
        }
        case PageKind::Customer:
            if (const Customer* c = m_world.customerByCode(text::queryValue(params, "organizationCode")))
                return Page{200, renderCustomerPage(*c, m_base), kind};
            return notFound();
        case PageKind::Card:
            if (const Customer* c = m_world.customerByCard(text::queryValue(params, "cardId")))
                return Page{200, renderCustomerCard(*c), kind};
            return notFound();
        case PageKind::Other:
            break;
    }
    // Only paths of kind Other get here, since the other cases return inside the switch.
    if (path == "/" || path == "/epz/main/public/home.html") {
        Frame frame;
        frame.title = "Единая информационная система в сфере закупок";
        return Page{200,
                    renderDocument(frame,
                                   "<div class=\"home\"><h1>Единая информационная система в сфере закупок</h1><p><a "
                                   "href=\"/epz/orderplan/search/results.html?searchString=" +
                                       std::string(World::kDemoInn) +
                                       "&amp;morphology=on\">Планы-графики и планы закупки</a></p></div>\n"),
                    PageKind::Other};
    }
    return notFound();
}

}  // namespace portal
