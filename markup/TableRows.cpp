#include "markup/TableRows.h"

// Implemented with the markup toolkit.
