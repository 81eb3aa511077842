#pragma once

class QFile;

namespace platform {

// Hands what was written to file on to the disk itself (fsync), so that it
// survives a power cut; false when the system refuses.
bool syncToDisk(QFile& file);

}  // namespace platform
