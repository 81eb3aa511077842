#include "harvest/connection/HttpClient.h"

#include "platform/Failure.h"

#include <QFile>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

constexpr char kAccept[] = "Accept: text/html, */*";
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.22 (KHTML, like Gecko) Chrome/25.0.1364.152 "
    "Safari/537.22";
constexpr long kMaxRedirects = 5;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The final answer is not the page: an error status (401 included: no
// credentials are ever sent to the portal; 407: the proxy refused its
// credentials or wants some), or a redirect
// status left standing because it named no address to follow.
bool isStatusFailure(long status)
{
    return status >= 300;
}

// Errors that the same request would meet again: the run ends at once.
bool isFatal(CURLcode code)
{
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_NOT_BUILT_IN:
            return true;
        default:
            return false;
    }
}

bool isHttpsAddress(const QString& url)
{
    return url.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

// Sets an option of the handle. An option that libcurl refuses (a TLS version,
// protocol or certificate setting this libcurl cannot honour) fails with its
// name: the run must never go on with a setting silently missing. A setting of
// the client itself is fatal; one of a single request (its address) fails that
// request only.
template <typename Value>
void setOption(CURL* curl, CURLoption option, const char* name, Value value,
               platform::Failure::Severity severity = platform::Failure::Severity::Fatal)
{
    const CURLcode code = curl_easy_setopt(curl, option, value);
    if (code != CURLE_OK) {
        throw platform::Failure(u"HTTP-клиент не принял настройку "_s + QString::fromLatin1(name) + u": "_s +
                                    QString::fromUtf8(curl_easy_strerror(code)),
                                severity);
    }
}

}  // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::steady_clock::duration deadline{};
    std::chrono::steady_clock::time_point started;
    bool pastDeadline = false;
    qint64 maxBody = 0;
    bool bodyTooLarge = false;
    QByteArray body;  // the receive buffer
    QString reason;
    long status = 0;
    long connects = 0;
    long redirects = 0;

    ~Handle()
    {
        if (curl != nullptr)
            curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

namespace {

// Takes the next piece of the body. A body that would grow past the limit
// ends the transfer here (a count other than bytes makes libcurl stop), so no
// more than the limit is ever held. The first piece reserves the announced
// length, so that a large body is not copied on its way up.
size_t onBody(char* data, size_t size, size_t count, void* handle)
{
    auto* h = static_cast<HttpClient::Handle*>(handle);
    const size_t bytes = size * count;
    if (h->body.size() + static_cast<qint64>(bytes) > h->maxBody) {
        h->bodyTooLarge = true;
        return 0;
    }
    if (h->body.isEmpty()) {
        curl_off_t announced = -1;
        if (curl_easy_getinfo(h->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0)
            h->body.reserve(static_cast<qsizetype>(std::min<qint64>(announced, h->maxBody)));
    }
    h->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// The limit as the message names it: whole megabytes, or bytes.
QString limitText(qint64 bytes)
{
    constexpr qint64 kMegabyte = qint64(1024) * 1024;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0)
        return QString::number(bytes / kMegabyte) + u" МБ"_s;
    return QString::number(bytes) + u" байт"_s;
}

// A reason phrase is Latin-1 by the protocol; a server that writes UTF-8 gets it
// read as UTF-8, so that its words reach the log as written.
QString reasonPhrase(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

size_t onHeader(char* data, size_t size, size_t count, void* handle)
{
    const size_t bytes = size * count;
    // The status line of each response, redirects included: "HTTP/1.1 404 Not Found".
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        const qsizetype codeAt = line.indexOf(' ');
        const qsizetype reasonAt = codeAt < 0 ? -1 : line.indexOf(' ', codeAt + 1);
        static_cast<HttpClient::Handle*>(handle)->reason =
            reasonAt < 0 ? QString() : reasonPhrase(line.mid(reasonAt + 1)).trimmed();
    }
    return bytes;
}

// Called at least once a second while a request is under way: cuts it short
// when the run stops or the request has used up its time.
int onProgress(void* handle, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/, curl_off_t /*ulnow*/)
{
    auto* h = static_cast<HttpClient::Handle*>(handle);
    if (h->cancel != nullptr && h->cancel->load())
        return 1;
    if (std::chrono::steady_clock::now() - h->started >= h->deadline) {
        h->pastDeadline = true;
        return 1;
    }
    return 0;
}

}  // namespace

QByteArray requestAddress(const QString& url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = url.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

HttpClient::HttpClient(const TlsContext& tls, const HttpLimits& limits, const std::atomic<bool>* cancel)
    : m_handle(std::make_unique<Handle>()), m_plainHttp(limits.plainHttp)
{
    initialiseCurlOnce();
    Handle& h = *m_handle;
    h.cancel = cancel;
    h.maxBody = std::max<qint64>(limits.maxBodyBytes, 0);
    h.deadline = std::chrono::seconds(std::max(limits.deadlineSeconds, 1));
    h.curl = curl_easy_init();
    h.headers = curl_slist_append(nullptr, kAccept);
    if (h.curl == nullptr || h.headers == nullptr)
        throw platform::Failure(u"Не удалось создать HTTP-клиент"_s);
    CURL* curl = h.curl;

    const long timeout = std::max(limits.inactivitySeconds, 1);
    const char* const protocols = limits.plainHttp ? "http,https" : "https";
    setOption(curl, CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    setOption(curl, CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", h.error);
    setOption(curl, CURLOPT_HTTP_VERSION, "CURLOPT_HTTP_VERSION", static_cast<long>(CURL_HTTP_VERSION_1_1));
    setOption(curl, CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", protocols);
    setOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", protocols);
    setOption(curl, CURLOPT_HTTPHEADER, "CURLOPT_HTTPHEADER", h.headers);
    setOption(curl, CURLOPT_USERAGENT, "CURLOPT_USERAGENT", kUserAgent);
    setOption(curl, CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
    setOption(curl, CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
    // A body whose announced length is over the limit fails before it is received.
    setOption(curl, CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE", static_cast<curl_off_t>(h.maxBody));
    // No proxy unless "proxy.txt" names one (setProxy): an empty proxy also keeps
    // libcurl from taking one from the environment.
    setOption(curl, CURLOPT_PROXY, "CURLOPT_PROXY", "");
    // In-memory cookie store of this handle: the portal's cookies last the run.
    setOption(curl, CURLOPT_COOKIEFILE, "CURLOPT_COOKIEFILE", "");
    // Inactivity: no connection within the time, or less than a byte a second for that long.
    setOption(curl, CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT", timeout);
    setOption(curl, CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L);
    setOption(curl, CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", timeout);

    setOption(curl, CURLOPT_SSLVERSION, "CURLOPT_SSLVERSION",
              static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    setOption(curl, CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
    setOption(curl, CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
    if (!tls.caFile.isEmpty()) {
        setOption(curl, CURLOPT_CAINFO, "CURLOPT_CAINFO", QFile::encodeName(tls.caFile).constData());
    } else {
#ifdef Q_OS_WIN
        // No trust file: the portal's certificate is checked against the
        // Windows certificate store, as the system's own programs check it.
        setOption(curl, CURLOPT_SSL_OPTIONS, "CURLOPT_SSL_OPTIONS", static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    }
    if (!tls.certFile.isEmpty()) {
        setOption(curl, CURLOPT_SSLCERTTYPE, "CURLOPT_SSLCERTTYPE", "PEM");
        setOption(curl, CURLOPT_SSLCERT, "CURLOPT_SSLCERT", QFile::encodeName(tls.certFile).constData());
        setOption(curl, CURLOPT_SSLKEYTYPE, "CURLOPT_SSLKEYTYPE", "PEM");
        setOption(curl, CURLOPT_SSLKEY, "CURLOPT_SSLKEY", QFile::encodeName(tls.keyFile).constData());
        setOption(curl, CURLOPT_KEYPASSWD, "CURLOPT_KEYPASSWD", tls.keyPassphrase.constData());
    }

    setOption(curl, CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &onBody);
    setOption(curl, CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &h);
    setOption(curl, CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", &onHeader);
    setOption(curl, CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &h);
    setOption(curl, CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &onProgress);
    setOption(curl, CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", &h);
    setOption(curl, CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
}

HttpClient::~HttpClient() = default;

void HttpClient::setProxy(const Proxy& proxy)
{
    // The host alone, never a URL: a scheme or path written into the proxy
    // file cannot change what the client does, and the credentials, given
    // apart, never stand in an address.
    CURL* curl = m_handle->curl;
    setOption(curl, CURLOPT_PROXYTYPE, "CURLOPT_PROXYTYPE", static_cast<long>(CURLPROXY_HTTP));
    setOption(curl, CURLOPT_PROXY, "CURLOPT_PROXY", proxy.host.toUtf8().constData());
    setOption(curl, CURLOPT_PROXYPORT, "CURLOPT_PROXYPORT", static_cast<long>(proxy.port));
    if (!proxy.user.isEmpty()) {
        setOption(curl, CURLOPT_PROXYAUTH, "CURLOPT_PROXYAUTH", static_cast<unsigned long>(CURLAUTH_BASIC));
        setOption(curl, CURLOPT_PROXYUSERNAME, "CURLOPT_PROXYUSERNAME", proxy.user.constData());
        setOption(curl, CURLOPT_PROXYPASSWORD, "CURLOPT_PROXYPASSWORD", proxy.password.constData());
    }
    setOption(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, "CURLOPT_SUPPRESS_CONNECT_HEADERS", 1L);
}

bool HttpClient::get(const QString& url)
{
    Handle& h = *m_handle;
    h.body.clear();
    h.reason.clear();
    h.status = 0;
    h.error[0] = '\0';
    h.pastDeadline = false;
    h.bodyTooLarge = false;
    h.redirects = 0;
    if (!m_plainHttp && !isHttpsAddress(url))
        throw platform::Failure(u"адрес не https, запрос не отправлен: "_s + url);
    setOption(h.curl, CURLOPT_URL, "CURLOPT_URL", requestAddress(url).constData(),
              platform::Failure::Severity::Transient);
    setOption(h.curl, CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L, platform::Failure::Severity::Transient);

    h.started = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(h.curl);
    curl_easy_getinfo(h.curl, CURLINFO_RESPONSE_CODE, &h.status);
    long connects = 0;
    if (curl_easy_getinfo(h.curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        h.connects += connects;
    if (curl_easy_getinfo(h.curl, CURLINFO_REDIRECT_COUNT, &h.redirects) != CURLE_OK)
        h.redirects = 0;
    if (h.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // What came of it is no page; its memory is given back at once.
        h.body = QByteArray();
        throw platform::unrepeatableFailure(u"ответ больше предела в "_s + limitText(h.maxBody) +
                                            u", его прием прерван; запрос не повторяется"_s);
    }

    switch (code) {
        case CURLE_OK:
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            if (h.cancel != nullptr && h.cancel->load())
                return false;
            if (h.pastDeadline) {
                throw platform::transientFailure(
                    u"Запрос прерван: ответ не получен полностью за "_s +
                    QString::number(std::chrono::duration_cast<std::chrono::seconds>(h.deadline).count()) + u" с"_s);
            }
            throw platform::transientFailure(u"Запрос прерван"_s);
        case CURLE_OPERATION_TIMEDOUT:
            throw platform::transientFailure(u"Request aborted on timeout"_s);
        default:
            break;
    }
    if (code != CURLE_OK) {
        const QString message = QString::fromUtf8(h.error[0] != '\0' ? h.error : curl_easy_strerror(code));
        if (!isFatal(code))
            throw platform::transientFailure(message);
        // The address asked for is https, so a scheme refused on the way is a
        // redirect's target: nothing goes over cleartext.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && !m_plainHttp)
            throw platform::Failure(u"переадресация на адрес не https не допускается: "_s + message);
        throw platform::Failure(message);
    }
    if (isStatusFailure(h.status)) {
        // The reason phrase is the message; a status line without one still says what failed.
        throw platform::transientFailure(h.reason.isEmpty() ? u"код ответа HTTP "_s + QString::number(h.status)
                                                            : h.reason);
    }
    return true;
}

const QByteArray& HttpClient::body() const
{
    return m_handle->body;
}

long HttpClient::status() const
{
    return m_handle->status;
}

long HttpClient::connectionsMade() const
{
    return m_handle->connects;
}

long HttpClient::redirectsFollowed() const
{
    return m_handle->redirects;
}

}  // namespace harvest
