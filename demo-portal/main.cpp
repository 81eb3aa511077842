// demo-portal: a local HTTPS replica of the procurement portal's plan registry,
// for tests and the demo. Run "demo-portal --help" for its switches.

#include "Certificates.h"
#include "Faults.h"
#include "Fixtures.h"
#include "PortalServer.h"
#include "World.h"

#include <pthread.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Printed as it stands by --help. The switches are listed here by hand, so a change in
// parseArguments needs one here too, and the three output lines described must match what main
// prints.
const char* const kUsage = R"(Usage: demo-portal --dir DIR [switches]

Serves the procurement portal's plan registry on https://127.0.0.1:PORT for tests
and the demo. At start it writes into DIR the CA to trust ("ca.pem"), a client
certificate "01cert.pem" with its encrypted key "01key.pem", and the request log
"requests.tsv"; then it prints on standard output, one line each, and flushes:
    port PORT
    base https://127.0.0.1:PORT
    passphrase PASSPHRASE

Switches:
  --dir DIR                where the certificates and the log go (made when missing)
  --port N                 port to listen on; 0 (the default): any free port
  --base-year YEAR         the generated plans span YEAR-3 .. YEAR+1 (default: this year)
  --page-size N            search entries a result page (default 500)
  --fixtures DIR           another folder of fixture plans (may be repeated)
  --no-builtin-fixtures    leave out the fixture plans that come with the portal
  --passphrase TEXT        pass phrase of 01key.pem (default: a random one)
  --keep-alive SECONDS     how long an idle connection stays open (default 30)
  --fault KIND[:PARAMS]    a fault rule from the start (may be repeated), PARAMS as
                           a query: --fault fail:path=/epz/orderplan/search/&count=2&status=503
  --maintenance            same as --fault maintenance
  --require-client-cert    same as --fault client-cert
  --exit-on-stdin-eof      end when standard input is closed (a test's parent died)
  --help                   show this text and exit
  --version                show the version and exit

Fault kinds and their parameters (every kind takes path=PREFIX of the path and
query, contains=TEXT and count=N):
  maintenance [reason]           the registry search answers 434
  fail status reason             answer the status with the reason phrase
  stall seconds|ms               send nothing for that long, then answer
  slow chunk ms                  send the body in chunks with a pause after each
  redirect hops status to        a chain of redirects before the page; to=none: one
                                 redirect status without Location, to=URL: one to URL
  cut after                      close the connection after that many body bytes
  bad-utf8 | no-markers | open-tr | huge-colspan   change the page
  hide-entry                     the last entry block of a result page loses
                                 its class: one entry fewer than the count says
  client-cert                    the TLS handshake requires a client certificate

Requests to /__control?... change the state while it runs:
  action=reset | clear-log | clear-faults    page-size=N    fault=KIND&PARAMS
GET /__log returns the request log as tab-separated lines.
)";

// The year is taken in UTC, so around New Year it can differ from the local one. tm_year counts
// from 1900.
int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc.tm_year + 1900;
}

// What the command line asked for. options goes to the server as a whole, while main uses the
// other fields itself to prepare the fixtures, the pass phrase and the watch on standard input.
struct Arguments {
    portal::PortalOptions options;
    std::vector<std::string> fixtureFolders;
    bool builtinFixtures = true;
    std::string passphrase;
    bool exitOnStdinEof = false;
};

// Accepts a value only when stoi used up all of it: "80x" stops after two of three characters and
// is refused. Text without a number and numbers too large for int make stoi throw, which ends in
// the same error message. name is the switch, so the message tells the user which one was wrong.
int toInt(const std::string& name, const std::string& value, int min, int max)
{
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size() || n < min || n > max)
        throw std::invalid_argument(name + " needs a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max));
    return n;
}

// Reads the switches from left to right and throws on the first one it cannot use. A repeated
// switch with a single value keeps the last one, while --fixtures and the fault switches add to
// their lists.
Arguments parseArguments(int argc, char** argv)
{
    Arguments a;
    // Set before the loop, so that --base-year can replace it.
    a.options.baseYear = currentYear();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as a switch.
        // It is taken whatever it looks like, even if it starts with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Acts at once, so --help works without --dir, but a bad switch to its left is
            // reported first.
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--version") {
            std::cout << "demo-portal " << PH_VERSION << "\n";
            std::exit(0);
        } else if (arg == "--dir") {
            a.options.folder = value();
        } else if (arg == "--port") {
            a.options.port = toInt(arg, value(), 0, 65535);
        } else if (arg == "--base-year") {
            a.options.baseYear = toInt(arg, value(), 2000, 2100);
        } else if (arg == "--page-size") {
            a.options.pageSize = static_cast<std::size_t>(toInt(arg, value(), 1, 100000));
        } else if (arg == "--fixtures") {
            a.fixtureFolders.push_back(value());
        } else if (arg == "--no-builtin-fixtures") {
            a.builtinFixtures = false;
        } else if (arg == "--passphrase") {
            a.passphrase = value();
            // Refusing short values also refuses an empty one, so an empty passphrase in main can
            // only mean that the switch was not given.
            if (a.passphrase.size() < 4)
                throw std::invalid_argument("--passphrase needs at least 4 characters");
        } else if (arg == "--keep-alive") {
            a.options.keepAliveSeconds = toInt(arg, value(), 1, 3600);
        } else if (arg == "--fault") {
            a.options.startFaults.push_back(portal::parseFaultSpec(value()));
        } else if (arg == "--maintenance") {
            // The short forms go through the same parser and into the same list as --fault, in the
            // order of the command line.
            a.options.startFaults.push_back(portal::parseFaultSpec("maintenance"));
        } else if (arg == "--require-client-cert") {
            a.options.startFaults.push_back(portal::parseFaultSpec("client-cert"));
        } else if (arg == "--exit-on-stdin-eof") {
            a.exitOnStdinEof = true;
        } else {
            throw std::invalid_argument("unknown switch " + arg);
        }
    }
    // Checked after the loop because --dir may stand anywhere among the switches.
    if (a.options.folder.empty())
        throw std::invalid_argument("--dir is required");
    return a;
}

// The fixture plans that come with the portal: those installed beside the
// program when there are any, otherwise those of the sources it was built from.
std::string builtinFixtureFolder()
{
    // With an error code the filesystem calls report failure without throwing, so a missing link
    // or folder leads to the fallback at the end.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = program.parent_path() / DEMO_PORTAL_INSTALLED_FIXTURES;
        // The path is tidied as text only: /usr/bin/../share becomes /usr/share.
        if (std::filesystem::is_directory(installed, error))
            return installed.lexically_normal().string();
    }
    return DEMO_PORTAL_FIXTURES;
}

// Ends the process without running destructors or exit handlers, because the detached threads may
// still be using the server and the objects it was given. _Exit need not flush the C streams, so
// that is done first.
[[noreturn]] void finish(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 for a failure while starting, 0 after a stop signal. The
// server starts only once its certificates, world and fixtures are ready.
int main(int argc, char** argv)
{
    Arguments args;
    try {
        args = parseArguments(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "demo-portal: " << e.what() << " (demo-portal --help lists the switches)" << std::endl;
        return 2;
    }

    // Signals are taken by the main thread alone; a peer that goes away while an
    // answer is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked before the first thread is started, since new threads inherit the mask. Otherwise
    // one of these signals could reach another thread and end the process by its default action.
    // sigwait below also needs them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Makes missing parent folders too and accepts a folder that already exists.
        std::filesystem::create_directories(args.options.folder);
        // The chosen pass phrase is kept because it is needed twice: for the TLS material and for
        // the line printed to the caller.
        const std::string passphrase = args.passphrase.empty() ? portal::randomPassphrase() : args.passphrase;
        const portal::TlsMaterial tls = portal::createTlsMaterial(args.options.folder, passphrase);
        const portal::World world = portal::World::generate(args.options.baseYear);
        portal::FixtureSet fixtures;
        // The fixtures that come with the portal are loaded first, then the added folders in the
        // order given, with the same base year as the generated plans.
        if (args.builtinFixtures)
            fixtures.loadFolder(builtinFixtureFolder(), args.options.baseYear);
        for (const std::string& folder : args.fixtureFolders)
            fixtures.loadFolder(folder, args.options.baseYear);

        // World, fixtures and TLS material are declared before the server and therefore outlive
        // it.
        portal::PortalServer server(args.options, world, fixtures, tls);
        // Binding comes before the output because with --port 0 the real port is known only from
        // here on. It also happens on the main thread, so an exception from it reaches the handler
        // below.
        const int port = server.bind();
        std::thread listener([&server] { server.run(); });
        // The thread is never joined; finish() ends the process while it may still be running.
        listener.detach();

        // endl flushes, so a parent process reading through a pipe gets the three lines at once
        // and does not wait for a full buffer.
        std::cout << "port " << port << "\nbase " << server.base() << "\npassphrase " << passphrase << std::endl;

        if (args.exitOnStdinEof) {
            // Input is read and thrown away until read returns 0 at its end or a negative value on
            // an error. The SIGTERM sent then takes the same way out as one from outside, and
            // being blocked it stays pending if main has not reached sigwait yet.
            std::thread([] {
                char buffer[256];
                while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
                }
                ::kill(::getpid(), SIGTERM);
            }).detach();
        }
        // Sleeps until one of the three signals arrives. Which one it was makes no difference to
        // the shutdown.
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        finish(0);
    } catch (const std::exception& e) {
        std::cerr << "demo-portal: " << e.what() << std::endl;
        finish(1);
    }
}
