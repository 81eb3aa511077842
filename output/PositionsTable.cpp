#include "output/PositionsTable.h"
