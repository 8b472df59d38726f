// Shared pieces of the sample-data writers.
#include "mkdata/writers.h"
