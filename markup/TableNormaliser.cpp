#include "markup/TableNormaliser.h"

// Implemented with the markup toolkit.
