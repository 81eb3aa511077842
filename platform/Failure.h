#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A failure that carries a message for the operator, raised by the run's steps
// (and by the output steps of the command line) and caught where the run
// decides what to do next; the message is shown in the log as the failing
// operation words it.
//
// Its severity says who may catch it:
//  - Transient: a request that may go through when it is sent again (a
//    connection refused or cut, a time-out, an error status). The retry block
//    (RetryLoop) and the registry search's result page catch it and try again.
//  - Unrepeatable: a request that failed in a way that sending it again only
//    repeats (a response body over the client's size limit). The retry block
//    counts it as a failed attempt and gives the block up at once; the run
//    goes on without what the block would have given.
//  - Fatal: no repetition can mend it (a server certificate that does not
//    verify, an unusable trust store or client key, an address the client must
//    not use, a file that cannot be created or written). It passes every retry
//    and ends the run where the run catches its failures.
// Only the HTTP client raises transient and unrepeatable failures; everything
// else is fatal.
class Failure : public std::runtime_error {
public:
    enum class Severity { Transient, Unrepeatable, Fatal };

    explicit Failure(const QString& message, Severity severity = Severity::Fatal)
        : std::runtime_error(message.toStdString()), m_message(message), m_severity(severity)
    {
    }

    const QString& message() const noexcept { return m_message; }
    Severity severity() const noexcept { return m_severity; }
    bool isTransient() const noexcept { return m_severity == Severity::Transient; }
    bool isUnrepeatable() const noexcept { return m_severity == Severity::Unrepeatable; }

private:
    QString m_message;
    Severity m_severity;
};

// A failed request that may go through when sent again.
inline Failure transientFailure(const QString& message)
{
    return Failure(message, Failure::Severity::Transient);
}

// A failed request that sending it again would only repeat.
inline Failure unrepeatableFailure(const QString& message)
{
    return Failure(message, Failure::Severity::Unrepeatable);
}

// The message of the exception being handled; call it only inside a catch
// block. A Failure gives its own message, any other std::exception what the
// library says of it, anything else a fixed text that says so.
QString currentFailureMessage();

}  // namespace platform
