#include "FaultAnswers.h"

#include "Faults.h"
#include "PortalServer.h"
#include "Text.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>

// The answers of faults that httplib cannot give by itself: a status with a
// reason phrase of the fault's own, a body cut in the middle, redirects.
namespace portal {

namespace {

// Writes bytes straight to the connection, bypassing httplib.
bool writeRaw(const httplib::Request& req, const std::string& bytes)
{
    SSL* ssl = const_cast<SSL*>(req.ssl);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int n =
            SSL_write(ssl, bytes.data() + done, static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 20)));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string errorPage(int status, const std::string& reason)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + std::to_string(status) + " " +
           text::htmlEscape(reason) + "</title></head>\n<body><h1>" + std::to_string(status) + " " +
           text::htmlEscape(reason) + "</h1><p>Сервис временно недоступен. Повторите запрос позже.</p></body></html>\n";
}

void PortalServer::answerRaw(const httplib::Request& req, httplib::Response& res, int status, const std::string& reason)
{
    // httplib writes only the standard reason phrases, so this answer goes out
    // by hand and the connection is closed after it.
    const std::string body = errorPage(status, reason);
    const std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + kHtmlType +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body;
    writeRaw(req, bytes);
    SSL_shutdown(const_cast<SSL*>(req.ssl));
    res.status = status;
    // Anything httplib still writes fails on the closed session and ends the connection.
    res.set_content("-", "text/plain");
}

void PortalServer::cutMidBody(const httplib::Request& req, httplib::Response& res, const Page& p, long long after)
{
    const std::size_t sent =
        after < 0 ? p.body.size() / 2
                  : std::min<std::size_t>(static_cast<std::size_t>(after), p.body.size() > 0 ? p.body.size() - 1 : 0);
    const std::string head = "HTTP/1.1 " + std::to_string(p.status) + " " + standardReason(p.status) +
                             "\r\nContent-Type: " + kHtmlType + "\r\nContent-Length: " + std::to_string(p.body.size()) +
                             "\r\n\r\n";
    writeRaw(req, head + p.body.substr(0, sent));
    ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
    res.status = p.status;
    res.set_content("-", "text/plain");
}

void PortalServer::redirect(httplib::Response& res, int status, int hopsLeft, const std::string& target)
{
    res.status = status;
    res.set_header("Location", m_base + "/__hop?left=" + std::to_string(hopsLeft - 1) +
                                   "&status=" + std::to_string(status) + "&to=" + text::percentEncodeAll(target));
    res.set_content(errorPage(status, standardReason(status)), kHtmlType);
}

void PortalServer::redirectTo(httplib::Response& res, int status, const std::string& to)
{
    res.status = status;
    if (to != "none")
        res.set_header("Location", to);
    res.set_content(errorPage(status, standardReason(status)), kHtmlType);
}

}  // namespace portal
