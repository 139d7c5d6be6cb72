// SpatialDerivatives: d_x^a d_y^b d_z^c S of one store S, asked for one after
// another by the elimination of time derivatives.
#pragma once

#include "store/tpde.h"

// S itself serves for the orders (0, 0, 0). Any other request is answered by
// one working copy of S that is differentiated further in place while the
// orders asked for only grow, and copied afresh from S when they do not: the
// store's truncated derivatives commute, so the path taken does not change the
// result. y orders count only when d > 1, z orders only when d = 3.
// S must stay unchanged while this object is in use; for a source that the
// caller changes between requests (the store being rewritten is its own
// source), pass source_changes and every request copies S afresh.
class SpatialDerivatives {
  public:
    SpatialDerivatives(TPDE& source, int d, bool source_changes)
        : source_(source), d_(d), source_changes_(source_changes) {}

    TPDE& of(int x, int y, int z) {
        if (d_ < 2)
            y = 0;
        if (d_ < 3)
            z = 0;
        if (x == 0 && y == 0 && z == 0 && !source_changes_)
            return source_;
        const bool reachable = have_work_ && !source_changes_ && x >= x_ && y >= y_ && z >= z_;
        if (!reachable) {
            work_.copy(source_);
            x_ = y_ = z_ = 0;
            have_work_ = true;
        }
        // Orders are added in the order x, y, z.
        for (; x_ < x; ++x_)
            work_.diff_worker(1);
        for (; y_ < y; ++y_)
            work_.diff_worker(2);
        for (; z_ < z; ++z_)
            work_.diff_worker(3);
        return work_;
    }

  private:
    TPDE& source_;
    int d_;
    bool source_changes_;
    TPDE work_;
    bool have_work_ = false;
    int x_ = 0, y_ = 0, z_ = 0;
};
