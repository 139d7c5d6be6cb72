// The engine for the generator's schemes, instantiated once here so that the
// programs and tests that use it do not compile its bodies again.
#include "engine/core.h"

#include "engine/core_impl.h"

template class CORE<D1Q3_SRT<D1Q3_M1>>;
template class CORE<D2Q5_SRT<D2Q5_M1>>;
template class CORE<D2Q9_SRT<D2Q9_M1>>;
