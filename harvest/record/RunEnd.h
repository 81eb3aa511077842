#pragma once

#include <QString>

#include <optional>

namespace harvest {

// How a run ended.
enum class RunEnd { NotEnded, Completed, Failed, Stopped, Maintenance };

// The end's name in the journal and the report: "completed", "failed",
// "stopped" or "maintenance". A run that never reached its end counts as failed.
QString runEndName(RunEnd end);

// The end a stored name gives; nullopt for any other text.
std::optional<RunEnd> runEndNamed(const QString& name);

// The end in the words of the command line's last line: "completed", "failed",
// "stopped" or "portal under maintenance".
QString runEndWords(RunEnd end);

}  // namespace harvest
