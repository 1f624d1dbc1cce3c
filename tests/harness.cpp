// Headless battle harness; see harness.h.
#include "harness.h"
