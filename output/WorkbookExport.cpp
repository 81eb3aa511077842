#include "output/WorkbookExport.h"
