#include "output/ValueForms.h"
