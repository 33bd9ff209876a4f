// The library needs one source of its own besides the generated resource code.
#include "resource_paths.h"
