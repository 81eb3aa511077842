#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace platform {

// The failure side of an Outcome: the message that says why an operation
// failed, in the words the operator sees.
struct Failed {
    QString message;
};

inline Failed failed(QString message)
{
    return Failed{std::move(message)};
}

// The outcome of an operation that returns its failure as a value instead of
// raising it (a platform::Failure): either its value or the failure's message.
//
//   platform::Outcome<QStringList> readList(const QString& path)
//   {
//       if (...) return platform::failed(file.errorString());
//       return lines;
//   }
//   const auto lines = readList(path);
//   if (!lines) report(lines.error()); else use(lines.value());
template <typename T = void>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_value(std::move(value)) {}  // NOLINT(google-explicit-constructor): return value;
    Outcome(Failed failure) : m_error(std::move(failure.message)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }

    // Why it failed; empty when ok().
    const QString& error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

// An operation without a value: success (return {};) or a failure.
template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failed failure)
        : m_failed(true), m_error(std::move(failure.message)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

}  // namespace platform
