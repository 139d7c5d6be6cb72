// TPDE: the truncated expansion of one equation in the derivatives of a list
// of fields.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <ginac/ginac.h>

#include "store/base.h"
#include "store/tpde_layout.h"

// The expansion
//   E = abs_term + sum_D linear(D) D + sum_{ind(D1) <= ind(D2)} product(D1,D2) D1 D2
// over the derivatives D of total order 1..order of the fields; a product is
// stored only when the total orders of its two derivatives sum to at most mfco.
// Anything of degree three or more in the derivatives, and every derivative of
// order order+1, is dropped.
//
// Flat index: ind(q,t,x,y,z) = t + N(x + N(y + N(z + N q))), N = order+1; time
// is the least significant digit, the field the most. table_size = field_count N^4.
// Pair key of flat indices i, j: min(i,j) + table_size * max(i,j) (64 bit).
//
// Two buffers (linear[b], products[b]); current == true selects b = 0. Every
// operation uses the current buffer; mul(TPDE&), diff_worker and
// subs_polynomial3 toggle current first and read the old state from the other
// one. abs_term is single. derivatives[ind] holds the derivative expression
// (order 0: the field itself) for every combination of total order <= order;
// linear tables are read and written only at total orders 1..order. An absent
// product entry and one holding 0 mean the same; only data_w (a fresh entry)
// and mul by an expression that is 0 make entries holding 0, and expand and
// normal drop them. derivatives, truncation_rules and the walk come from the
// store's TPDELayout, shared with every store over the same fields, order and
// coordinates; linear tables and product maps are the store's own.
// Example: fields (f0, f1), order 2: table_size 162, derivatives[ind(1,0,0,0,0)]
// is f1, derivatives[ind(0,1,1,0,0)] is d/dt d/dx f0.
class TPDE : public BASE {
  public:
    using product_map = std::unordered_map<int64_t, GiNaC::ex>;

    std::vector<GiNaC::ex> fields;
    int order;
    int table_size;
    int mfco;
    int field_count;
    bool current;
    product_map products[2];
    GiNaC::ex* linear[2];
    GiNaC::ex abs_term;
    const GiNaC::ex* derivatives; // into the shared layout
    GiNaC::symbol x, y, z, t;
    GiNaC::lst truncation_rules;

    TPDE();
    ~TPDE();
    TPDE(const TPDE&) = delete;
    TPDE& operator=(const TPDE&) = delete;

    // --- life cycle and access -----------------------------------------------
    void allocate(std::vector<GiNaC::ex>& fields_in, int order_in, int mfco_in, GiNaC::symbol& t_in,
                  GiNaC::symbol& x_in, GiNaC::symbol& y_in, GiNaC::symbol& z_in);
    void free();
    void copy(TPDE& src);
    void empty();
    void empty(GiNaC::ex* table);
    void empty(GiNaC::ex** table);
    void swap() { current = !current; }
    long ind(int q, int t_, int x_, int y_, int z_) const {
        const int N = order + 1;
        return t_ + N * (x_ + N * (y_ + N * (z_ + N * q)));
    }
    int64_t pair_key(long i, long j) const {
        return i <= j ? i + int64_t(table_size) * j : j + int64_t(table_size) * i;
    }
    int buf() const { return current ? 0 : 1; }
    int other() const { return current ? 1 : 0; }
    GiNaC::ex data_r(int q, int t_, int x_, int y_, int z_);
    GiNaC::ex data_r(int q1, int t1, int x1, int y1, int z1, int q2, int t2, int x2, int y2,
                     int z2);
    GiNaC::ex& data_w(int q1, int t1, int x1, int y1, int z1, int q2, int t2, int x2, int y2,
                      int z2);
    void eat(GiNaC::ex e);

    // --- the walks -----------------------------------------------------------
    // Derivative walk: n = 1..order; t, x, y, z = 0..n nested (z fastest) with
    // t+x+y+z = n; the field number fastest of all. It is fixed by allocate.
    const std::vector<Derivative>& walk() const;
    template <class F> void for_each_derivative(F&& f) const {
        for (const Derivative& d : walk())
            f(d);
    }
    // Pair walk: first derivative by (n, t, x, y, z), inside it the second by
    // (m, t, x, y, z), innermost the first field and then the second field;
    // only pairs with ind(first) <= ind(second).
    template <class F> void for_each_pair(F&& f) const {
        const std::vector<Derivative>& w = walk();
        const size_t nf = size_t(field_count);
        for (size_t a = 0; a < w.size(); a += nf)
            for (size_t b = 0; b < w.size(); b += nf)
                for (size_t q1 = 0; q1 < nf; ++q1)
                    for (size_t q2 = 0; q2 < nf; ++q2) {
                        const Derivative& d1 = w[a + q1];
                        const Derivative& d2 = w[b + q2];
                        if (d1.i <= d2.i)
                            f(d1, d2);
                    }
    }
    // Stored-pair walk: f(key, value) for every entry of m, one of this store's
    // product maps, whose key is a pair of the pair walk, in the map's order.
    // For an operation on which an absent pair and an entry holding 0 act
    // alike it is the pair walk without the absent pairs. m must not gain or
    // lose entries meanwhile. Returns the number of entries visited.
    template <class Map, class F> size_t for_each_stored_pair(Map& m, F&& f) const {
        size_t count = 0;
        for (auto& entry : m) {
            const long i = first_of(entry.first), j = second_of(entry.first);
            if (i <= j && on_walk(i) && on_walk(j)) {
                ++count;
                f(entry.first, entry.second);
            }
        }
        return count;
    }
    // The two flat indices of a pair key, the smaller first.
    long first_of(int64_t key) const { return long(key % table_size); }
    long second_of(int64_t key) const { return long(key / table_size); }
    // Total order of the derivative at flat index i.
    int total_order(long i) const { return layout_->total_order[size_t(i)]; }
    bool on_walk(long i) const {
        if (i < 0 || i >= table_size)
            return false;
        const int n = total_order(i);
        return n >= 1 && n <= order;
    }
    // Product value of a pair in the current buffer, 0 when absent.
    GiNaC::ex product_value(const Derivative& d1, const Derivative& d2) const;
    // m[key] += v, keeping no entry that holds 0.
    static void add_product(product_map& m, int64_t key, const GiNaC::ex& v);

    // --- arithmetic and queries ----------------------------------------------
    void add(TPDE& B);
    void mul(GiNaC::ex s);
    void mul(TPDE& B);
    void expand();
    void normal();
    GiNaC::ex raw();
    bool is_empty();
    bool compare(TPDE& B);
    int ldegree(GiNaC::ex& v);
    int degree(GiNaC::ex& v);
    bool nonzero_coeff(int q, int t_, int x_, int y_, int z_);
    bool get_der_index(GiNaC::ex e, int& q, int& t_, int& x_, int& y_, int& z_);

    // --- differentiation and derivative replacement --------------------------
    void diff_worker(int dir);
    void diff(int dir, int n);
    bool replace_der_by_expr(int q, int t_, int x_, int y_, int z_, TPDE& R);

    // --- polynomial substitution ---------------------------------------------
    void subs_polynomial(GiNaC::ex v, TPDE& R, int version);
    void subs_polynomial1(GiNaC::ex v, TPDE& R);
    void subs_polynomial2(GiNaC::ex v, TPDE& R);
    void subs_polynomial3(GiNaC::ex v, TPDE& R);
    bool subs_polynomial3_worker(GiNaC::ex v, TPDE& R, GiNaC::ex& c);

    // --- coefficient naming --------------------------------------------------
    void replace_coefs(int& counter, std::vector<GiNaC::ex>& vars, GiNaC::lst& list,
                       char const* prefix);

    // --- coefficient files and listings --------------------------------------
    // Writes the equation directory dir/<name>: a whole file per non-zero
    // coefficient, and no other coefficient file left in it. False (each
    // failure reported) when something could not be written or removed.
    bool save(char const* dir, char const* fmt, ...) __attribute__((format(printf, 3, 4)));
    // True when every file looked for was read and parsed. Only a name that
    // does not exist reads as an absent coefficient; anything else that
    // cannot be read is reported, with its path and reason, and gives false.
    bool load(char const* dir, std::map<std::string, GiNaC::ex>& table);
    static std::string replaceStringForExport(std::string text);
    void print(std::ostringstream& os);
    void print();
    bool save_raw(char const* dir, char const* sub, char const* fmt, ...)
        __attribute__((format(printf, 4, 5)));

    // --- LaTeX forms and equation fragments ----------------------------------
    std::string derivative_tex(int q, int t_, int x_, int y_, int z_);
    std::string derivative_tex_short(int q, int t_, int x_, int y_, int z_);
    std::string derivative_tex_multiindex(int q, int t_, int x_, int y_, int z_, int dim);
    // Both write the fragment as a whole file; false (reported) when the
    // directories or the file cannot be made.
    bool save_tex(char const* dir, char const* sub, char const* fmt, ...)
        __attribute__((format(printf, 4, 5)));
    bool save_tex2(char const* dir, char const* sub, char const* fmt, ...)
        __attribute__((format(printf, 4, 5)));

    // The shared tables; only for an allocated store.
    const TPDELayout& layout() const { return *layout_; }

  private:
    std::shared_ptr<const TPDELayout> layout_;

    // Sets up an unallocated store over a layout: own tables, both buffers
    // empty, abs_term 0.
    void set_up(std::shared_ptr<const TPDELayout> layout, int mfco);
};
