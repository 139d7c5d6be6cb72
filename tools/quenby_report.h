// The single-run report: one equation fragment per equation of a result
// directory.
#pragma once

// Reads the equation directories dir/pde_00 .. dir/pde_03 that exist into
// stores over rho, u, v, w (truncation order, product order mfco) and writes
// each one's fragment dir/spatial_EPDE/pde_NN.tex, with a "working on " line
// per equation. Throws report_failure when dir does not exist or holds no
// equation (nothing is changed then), and at the end when some equation could
// not be read (no fragment is written from it; the others are). An equation
// whose reading or typesetting fails for any other reason is reported and
// gets no fragment either.
void quenby(char const* dir, int order, int mfco);
