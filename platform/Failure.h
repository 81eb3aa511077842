#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A failure that carries a message for the operator. Raised by the run's steps
// and caught where the run decides what to do next; the message is shown in the
// log as the failing operation words it.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A failure that no repetition can mend (a server certificate that does not
// verify, an unusable trust store or client key, an address the client must
// not use): it ends the whole run at its first occurrence. It is not a Failure,
// so that the catches that retry a failed request let it pass.
class FatalFailure : public std::runtime_error {
public:
    explicit FatalFailure(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The message of the exception being handled; call it only inside a catch
// block. A Failure or FatalFailure gives its own message, any other std::exception what the
// library says of it, anything else a fixed text that says so.
QString currentFailureMessage();

}  // namespace platform
