#pragma once

#include <QString>

#include <functional>

namespace output {

// Where an output step puts its log messages: the run's AppendLog, which adds
// the timestamp. Called on the run's thread.
using LogSink = std::function<void(const QString& message)>;

}  // namespace output
