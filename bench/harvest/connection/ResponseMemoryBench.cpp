// Peak resident memory of one response as the run takes it: the HTTP client
// receiving the body (at most 64 MB), the page text made from it (as
// TScraper::FetchPage does) and the print form's copy written from the body.
// The server is a child process that sends a generated print-form-like body
// (tags and Cyrillic text) from a small buffer, so that only the client's side
// counts. The peak of a process only grows: run one case at a time, e.g.
//   bench_response_memory --benchmark_filter='FetchedPrintForm/67108864'
// and read peak_rss_MB - peak_rss_MB_before against body_MB (goal: at most 3x).
#include "harvest/connection/HttpClient.h"
#include "harvest/extraction/PrintFormCopy.h"
#include "platform/Failure.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kMegabyte = qint64(1024) * 1024;
constexpr qint64 kLimit = 64 * kMegabyte;

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A child that answers one request on a loopback port with a body of size
// bytes, then ends. Returns the port; the child's id goes to child.
int serveOnce(qint64 size, pid_t& child)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("cannot listen on loopback");
    child = ::fork();
    if (child == 0) {
        const int fd = ::accept(listener, nullptr, nullptr);
        char request[8192];
        (void)::recv(fd, request, sizeof request, 0);
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
        (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string row =
            u"<tr><td>1</td><td>Поставка бумаги для офиса, формат А4</td><td>1234,56</td></tr>\n"_s.toStdString();
        std::string block;
        while (block.size() < 65536)
            block += row;
        for (qint64 sent = 0; sent < size;) {
            const auto n = static_cast<size_t>(std::min<qint64>(static_cast<qint64>(block.size()), size - sent));
            const ssize_t written = ::send(fd, block.data(), n, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += written;
        }
        ::close(fd);
        ::_exit(0);
    }
    ::close(listener);
    return ntohs(address.sin_port);
}

QString urlOf(int port)
{
    return u"http://127.0.0.1:%1/epz/orderplan/purchase-plan/printForm/viewXml.html"_s.arg(port);
}

harvest::HttpLimits limits()
{
    harvest::HttpLimits l;
    l.plainHttp = true;
    l.maxBodyBytes = kLimit;
    return l;
}

void reportMemory(benchmark::State& state, double before, qint64 size)
{
    const double peak = peakResidentMegabytes();
    state.counters["body_MB"] = static_cast<double>(size) / static_cast<double>(kMegabyte);
    state.counters["peak_rss_MB_before"] = before;
    state.counters["peak_rss_MB"] = peak;
    state.counters["growth_per_body"] = (peak - before) * static_cast<double>(kMegabyte) / static_cast<double>(size);
}

// The client alone: the body received into its buffer.
void ReceivedBody(benchmark::State& state)
{
    const qint64 size = state.range(0);
    harvest::HttpClient client(harvest::TlsContext{}, limits());
    const double before = peakResidentMegabytes();
    for (auto _ : state) {
        pid_t child = 0;
        const int port = serveOnce(size, child);
        try {
            (void)client.get(urlOf(port));
        } catch (const platform::Failure& failure) {
            if (size <= kLimit)
                state.SkipWithError(failure.message().toStdString().c_str());
        }
        ::waitpid(child, nullptr, 0);
    }
    reportMemory(state, before, size);
}

// The run's whole hold of a print form: the body, its page text, and the copy
// written from the body.
void FetchedPrintForm(benchmark::State& state)
{
    const qint64 size = state.range(0);
    QTemporaryDir dir;
    harvest::HttpClient client(harvest::TlsContext{}, limits());
    const double before = peakResidentMegabytes();
    for (auto _ : state) {
        pid_t child = 0;
        const int port = serveOnce(size, child);
        if (!client.get(urlOf(port)))
            state.SkipWithError("cut short");
        const QString text = QString::fromUtf8(client.body());
        benchmark::DoNotOptimize(text.size());
        if (!harvest::savePrintFormCopy(dir.path() + u"/"_s, u"bench"_s, client.body()))
            state.SkipWithError("copy not written");
        ::waitpid(child, nullptr, 0);
    }
    reportMemory(state, before, size);
}

}  // namespace

// The largest accepted body (the limit) and a quarter of it; 200 MB is refused
// at the limit, its growth bounded by the limit.
BENCHMARK(ReceivedBody)
    ->Arg(kLimit / 4)
    ->Arg(kLimit)
    ->Arg(200 * kMegabyte)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FetchedPrintForm)->Arg(kLimit / 4)->Arg(kLimit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
