// quarnel: the generator. Runs its fixed list of derivations into result
// directories under the current working directory.
#include "engine/execute.h"

int main() {
    execute<D1Q3_SRT<D1Q3_M1>>(ADE, 4, 4, false); // D1Q3 advection-diffusion
    execute<D1Q3_SRT<D1Q3_M1>>(NSE, 4, 4, false); // D1Q3 Navier-Stokes
    execute<D2Q5_SRT<D2Q5_M1>>(ADE, 4, 4, false); // D2Q5 advection-diffusion
    execute<D2Q9_SRT<D2Q9_M1>>(NSE, 4, 4, false); // D2Q9 Navier-Stokes
    return 0;
}
