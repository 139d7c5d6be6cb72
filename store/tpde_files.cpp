#include "store/tpde.h"
