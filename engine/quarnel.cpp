// quarnel: the generator. Runs its fixed list of derivations into result
// directories under the current working directory.
#include <exception>
#include <iostream>

#include "engine/execute.h"
#include "store/problems.h"

int main() {
    try {
        execute<D1Q3_SRT<D1Q3_M1>>(ADE, 4, 4, false); // D1Q3 advection-diffusion
        execute<D1Q3_SRT<D1Q3_M1>>(NSE, 4, 4, false); // D1Q3 Navier-Stokes
        execute<D2Q5_SRT<D2Q5_M1>>(ADE, 4, 4, false); // D2Q5 advection-diffusion
        execute<D2Q9_SRT<D2Q9_M1>>(NSE, 4, 4, false); // D2Q9 Navier-Stokes
    } catch (const std::exception& e) {
        // A failure inside the algebra ends the runs; say so once.
        std::cout.flush();
        std::cerr << "quarnel: " << e.what() << "\n";
        return 1;
    }
    // Every run has been tried; one that could not keep its results, or that
    // logged an error, fails the whole invocation.
    return problems::total() > 0 ? 1 : 0;
}
