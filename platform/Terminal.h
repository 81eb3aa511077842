#pragma once

#include <cstdio>

namespace platform {

// Whether stream writes to a terminal (not a file or a pipe).
bool isTerminal(std::FILE* stream);

}  // namespace platform
