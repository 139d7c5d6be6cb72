// TPDE: life cycle, single-coefficient access and eat.
#include <algorithm>
#include <array>
#include <cassert>
#include <map>
#include <memory>

#include "store/tpde.h"

using GiNaC::ex;
using GiNaC::exvector;

TPDE::TPDE()
    : order(0), table_size(0), mfco(0), field_count(0), current(true), linear{nullptr, nullptr},
      abs_term(0), derivatives(nullptr), x("x"), y("y"), z("z"), t("t") {}

TPDE::~TPDE() {
    free();
}

namespace {

// d^a/dt^a d^b/dx^b d^c/dy^c d^d/dz^d f, in that order of differentiation.
ex differentiate(const ex& f, const GiNaC::symbol& t, const GiNaC::symbol& x,
                 const GiNaC::symbol& y, const GiNaC::symbol& z, int a, int b, int c, int d) {
    return f.diff(t, unsigned(a)).diff(x, unsigned(b)).diff(y, unsigned(c)).diff(z, unsigned(d));
}

// Calls f(t, x, y, z) for every combination of total order n, z fastest.
template <class F> void for_each_combination(int n, F&& f) {
    for (int a = 0; a <= n; ++a)
        for (int b = 0; b <= n; ++b)
            for (int c = 0; c <= n; ++c)
                for (int d = 0; d <= n; ++d)
                    if (a + b + c + d == n)
                        f(a, b, c, d);
}

} // namespace

// --- shared layouts --------------------------------------------------------

bool TPDELayout::same_as(const std::vector<ex>& fields_in, int order_in, const GiNaC::symbol& t_in,
                         const GiNaC::symbol& x_in, const GiNaC::symbol& y_in,
                         const GiNaC::symbol& z_in) const {
    if (order != order_in || fields.size() != fields_in.size() || !t.is_equal(t_in) ||
        !x.is_equal(x_in) || !y.is_equal(y_in) || !z.is_equal(z_in))
        return false;
    for (size_t q = 0; q < fields.size(); ++q)
        if (!fields[q].is_equal(fields_in[q]))
            return false;
    return true;
}

namespace {

std::shared_ptr<const TPDELayout> build_layout(const std::vector<ex>& fields, int order,
                                               const GiNaC::symbol& t, const GiNaC::symbol& x,
                                               const GiNaC::symbol& y, const GiNaC::symbol& z) {
    auto L = std::make_shared<TPDELayout>();
    L->fields = fields;
    L->order = order;
    L->t = t;
    L->x = x;
    L->y = y;
    L->z = z;
    const int field_count = int(fields.size());
    const int N = order + 1;
    const int size = field_count * N * N * N * N;
    L->derivatives.assign(size_t(size), ex(0));
    auto ind = [N](int q, int a, int b, int c, int d) {
        return a + N * (b + N * (c + N * (d + N * q)));
    };
    L->total_order.resize(size_t(size));
    for (int i = 0; i < size; ++i)
        L->total_order[size_t(i)] = i % N + i / N % N + i / (N * N) % N + i / (N * N * N) % N;

    for (int q = 0; q < field_count; ++q)
        for (int n = 0; n <= order; ++n)
            for_each_combination(n, [&](int a, int b, int c, int d) {
                L->derivatives[size_t(ind(q, a, b, c, d))] =
                    differentiate(fields[size_t(q)], t, x, y, z, a, b, c, d);
            });

    GiNaC::lst& rules = L->truncation_rules;
    for (int q = 0; q < field_count; ++q)
        for (int n = 1; n <= order; ++n)
            for_each_combination(n, [&](int a, int b, int c, int d) {
                const ex& D = L->derivatives[size_t(ind(q, a, b, c, d))];
                rules.append(D == 0);
                rules.append(GiNaC::pow(D, 2) == 0);
            });
    for (int q = 0; q < field_count; ++q)
        for_each_combination(order + 1, [&](int a, int b, int c, int d) {
            const ex D = differentiate(fields[size_t(q)], t, x, y, z, a, b, c, d);
            rules.append(D == 0);
            rules.append(GiNaC::pow(D, 2) == 0);
        });
    for (const ex& r : rules)
        L->truncation_map.insert(std::make_pair(r.lhs(), r.rhs()));

    for (int n = 1; n <= order; ++n)
        for_each_combination(n, [&](int a, int b, int c, int d) {
            for (int q = 0; q < field_count; ++q)
                L->walk.push_back(Derivative{q, a, b, c, d, n, ind(q, a, b, c, d)});
        });
    return L;
}

} // namespace

// The cache holds no layout alive: a layout lives as long as a store uses it.
std::shared_ptr<const TPDELayout> TPDELayout::get(const std::vector<ex>& fields, int order,
                                                  const GiNaC::symbol& t, const GiNaC::symbol& x,
                                                  const GiNaC::symbol& y, const GiNaC::symbol& z) {
    static std::vector<std::weak_ptr<const TPDELayout>> cache;
    std::shared_ptr<const TPDELayout> found;
    cache.erase(std::remove_if(cache.begin(), cache.end(),
                               [&](const std::weak_ptr<const TPDELayout>& w) {
                                   std::shared_ptr<const TPDELayout> L = w.lock();
                                   if (L && !found && L->same_as(fields, order, t, x, y, z))
                                       found = L;
                                   return !L;
                               }),
                cache.end());
    if (found)
        return found;
    found = build_layout(fields, order, t, x, y, z);
    cache.push_back(found);
    return found;
}

// --- life cycle ------------------------------------------------------------

const std::vector<Derivative>& TPDE::walk() const {
    static const std::vector<Derivative> none;
    return layout_ ? layout_->walk : none;
}

void TPDE::allocate(std::vector<ex>& fields_in, int order_in, int mfco_in, GiNaC::symbol& t_in,
                    GiNaC::symbol& x_in, GiNaC::symbol& y_in, GiNaC::symbol& z_in) {
    if (layout_)
        free();
    set_up(TPDELayout::get(fields_in, order_in, t_in, x_in, y_in, z_in), mfco_in);
}

void TPDE::set_up(std::shared_ptr<const TPDELayout> layout, int mfco_in) {
    assert(!layout_ && layout);
    layout_ = std::move(layout);
    fields = layout_->fields;
    order = layout_->order;
    mfco = mfco_in;
    field_count = int(fields.size());
    t = layout_->t;
    x = layout_->x;
    y = layout_->y;
    z = layout_->z;
    truncation_rules = layout_->truncation_rules;
    table_size = int(layout_->derivatives.size());
    linear[0] = new ex[size_t(table_size)];
    linear[1] = new ex[size_t(table_size)];
    derivatives = layout_->derivatives.data();
    empty();
}

void TPDE::free() {
    products[0].clear();
    products[1].clear();
    delete[] linear[0];
    delete[] linear[1];
    linear[0] = linear[1] = nullptr;
    derivatives = nullptr;
    layout_.reset();
    truncation_rules.remove_all();
}

// A target over the same layout keeps its tables; only the walk's entries
// can differ from 0.
void TPDE::copy(TPDE& src) {
    assert(&src != this && src.layout_);
    if (layout_ != src.layout_) {
        free();
        set_up(src.layout_, src.mfco);
    }
    mfco = src.mfco;
    for (int b = 0; b < 2; ++b)
        for (const Derivative& d : walk())
            linear[b][d.i] = src.linear[b][d.i];
    current = src.current;
    abs_term = src.abs_term;
    products[0] = src.products[0];
    products[1] = src.products[1];
}

void TPDE::empty() {
    products[0].clear();
    products[1].clear();
    empty(linear[0]);
    empty(linear[1]);
    abs_term = 0;
}

void TPDE::empty(ex* table) {
    for_each_derivative([&](const Derivative& d) { table[d.i] = 0; });
}

void TPDE::empty(ex** table) {
    for_each_pair([&](const Derivative& d1, const Derivative& d2) { table[d1.i][d2.i] = 0; });
}

ex TPDE::data_r(int q, int t_, int x_, int y_, int z_) {
    return linear[buf()][ind(q, t_, x_, y_, z_)];
}

ex TPDE::data_r(int q1, int t1, int x1, int y1, int z1, int q2, int t2, int x2, int y2, int z2) {
    const int64_t key = ind(q1, t1, x1, y1, z1) + int64_t(table_size) * ind(q2, t2, x2, y2, z2);
    const product_map& m = products[buf()];
    const auto it = m.find(key);
    return it == m.end() ? ex(0) : it->second;
}

ex& TPDE::data_w(int q1, int t1, int x1, int y1, int z1, int q2, int t2, int x2, int y2, int z2) {
    return products[buf()][pair_key(ind(q1, t1, x1, y1, z1), ind(q2, t2, x2, y2, z2))];
}

ex TPDE::product_value(const Derivative& d1, const Derivative& d2) const {
    const product_map& m = products[buf()];
    const auto it = m.find(pair_key(d1.i, d2.i));
    return it == m.end() ? ex(0) : it->second;
}

void TPDE::add_product(product_map& m, int64_t key, const ex& v) {
    if (v.is_zero())
        return;
    const auto it = m.find(key);
    if (it == m.end()) {
        m.emplace(key, v);
        return;
    }
    it->second += v;
    if (it->second.is_zero())
        m.erase(it);
}

// ---------------------------------------------------------------------------
// eat
//
// Extracting E.coeff(D, 2) and E.coeff(D, 1) derivative by derivative, with
// the truncation rules substituted into every part, only ever looks at the
// top-level factors of the terms of the expanded E. So each term's destination follows from its own
// factors: walking the derivatives in walk order, the first one that the term holds to the power 1
// or 2 claims it; a term claimed linearly goes to the product with the first other derivative (walk
// order) it holds to the power 1, if any, else to the linear coefficient. One pass over the terms
// therefore gives the same split. The truncation rules then zero every stored part that still holds
// a derivative of order 1..order+1 as a factor; such parts are dropped outright. Only a term whose
// factors hide a derivative elsewhere (inside a function argument, a power of a sum, a negative
// power) gets the literal substitution.
namespace {

// A derivative factor of a term: its flat index, total order and walk rank.
struct KeyFactor {
    long i;
    int n;
    int64_t rank;
    int exponent;
    size_t slot; // position among the term's factors
};

struct Group {
    exvector kept;   // final parts, free of every truncated derivative
    exvector hidden; // parts that still need the truncation rules
};

bool holds_derivative(const ex& e) {
    if (GiNaC::is_a<GiNaC::fderivative>(e))
        return true;
    if (GiNaC::is_a<GiNaC::symbol>(e) || GiNaC::is_a<GiNaC::numeric>(e))
        return false;
    for (size_t k = 0; k < e.nops(); ++k)
        if (holds_derivative(e.op(k)))
            return true;
    return false;
}

// A factor that is no derivative of the walk, yet holds one the rules would
// reach: a derivative beyond order+1 or of another function only in its
// arguments.
bool hides_derivative(const ex& b) {
    if (!GiNaC::is_a<GiNaC::fderivative>(b))
        return holds_derivative(b);
    for (size_t a = 0; a < b.nops(); ++a)
        if (holds_derivative(b.op(a)))
            return true;
    return false;
}

bool positive_integer(const ex& e, int& value) {
    if (!GiNaC::is_a<GiNaC::numeric>(e))
        return false;
    const GiNaC::numeric& v = GiNaC::ex_to<GiNaC::numeric>(e);
    if (!v.is_pos_integer())
        return false;
    value = v.to_int();
    return true;
}

// Recognises the derivatives of the store's fields in a factor's basis.
class DerivativeTable {
  public:
    enum Kind { other, key, truncated };

    explicit DerivativeTable(const TPDE& s) : s_(s), fast_(structural_form_holds()) {
        if (!fast_)
            build_lookup();
    }

    // With the structural reading every derivative is an fderivative of a
    // field over the coordinates; otherwise every part takes the rules.
    bool exact_drops() const { return fast_; }

    Kind classify(const ex& b, long& i, int& n) const {
        if (fast_)
            return classify_structural(b, i, n);
        const auto it = lookup_.find(b);
        if (it == lookup_.end())
            return other;
        i = it->second.first;
        n = it->second.second;
        return n <= s_.order ? key : truncated;
    }

    int64_t rank(long i, int n) const {
        const long N = s_.order + 1;
        const long t = i % N, x = (i / N) % N, y = (i / (N * N)) % N, z = (i / (N * N * N)) % N;
        const long q = i / (N * N * N * N);
        return ((((int64_t(n) * N + t) * N + x) * N + y) * N + z) * s_.field_count + q;
    }

  private:
    const TPDE& s_;
    std::vector<std::array<int, 4>> coord_of_arg_; // per field: argument -> t,x,y,z
    std::vector<unsigned> serial_;
    bool fast_;
    std::map<ex, std::pair<long, int>, GiNaC::ex_is_less> lookup_;

    // Each field a function (without derivative rules) of the four distinct
    // coordinate symbols, so its derivatives are fderivatives whose parameter
    // multiset spells the orders.
    bool structural_form_holds() {
        const GiNaC::symbol* coords[4] = {&s_.t, &s_.x, &s_.y, &s_.z};
        for (int q = 0; q < s_.field_count; ++q) {
            const ex& f = s_.fields[size_t(q)];
            if (!GiNaC::is_exactly_a<GiNaC::function>(f) || f.nops() != 4)
                return false;
            std::array<int, 4> coord{-1, -1, -1, -1};
            bool seen[4] = {false, false, false, false};
            for (int a = 0; a < 4; ++a) {
                for (int c = 0; c < 4; ++c)
                    if (f.op(size_t(a)).is_equal(*coords[c]) && !seen[c]) {
                        coord[size_t(a)] = c;
                        seen[c] = true;
                        break;
                    }
                if (coord[size_t(a)] < 0)
                    return false;
            }
            if (s_.order >= 1)
                for (int c = 0; c < 4; ++c) {
                    const int o[4] = {c == 0, c == 1, c == 2, c == 3};
                    const ex& d = s_.derivatives[s_.ind(q, o[0], o[1], o[2], o[3])];
                    if (!GiNaC::is_exactly_a<GiNaC::fderivative>(d))
                        return false;
                }
            coord_of_arg_.push_back(coord);
            serial_.push_back(GiNaC::ex_to<GiNaC::function>(f).get_serial());
        }
        return true;
    }

    void build_lookup() {
        for (const Derivative& d : s_.walk())
            if (!GiNaC::is_a<GiNaC::numeric>(s_.derivatives[d.i]))
                lookup_.emplace(s_.derivatives[d.i], std::make_pair(d.i, d.n));
        for (int q = 0; q < s_.field_count; ++q)
            for_each_combination(s_.order + 1, [&](int a, int b, int c, int d) {
                const ex D =
                    differentiate(s_.fields[size_t(q)], s_.t, s_.x, s_.y, s_.z, a, b, c, d);
                if (!GiNaC::is_a<GiNaC::numeric>(D))
                    lookup_.emplace(D, std::make_pair(-1L, s_.order + 1));
            });
    }

    Kind classify_structural(const ex& b, long& i, int& n) const {
        if (!GiNaC::is_exactly_a<GiNaC::fderivative>(b))
            return other;
        const GiNaC::fderivative& d = GiNaC::ex_to<GiNaC::fderivative>(b);
        const unsigned serial = d.get_serial();
        for (int q = 0; q < s_.field_count; ++q) {
            if (serial_[size_t(q)] != serial || !same_arguments(b, s_.fields[size_t(q)]))
                continue;
            int c[4] = {0, 0, 0, 0};
            for (unsigned p : d.derivatives())
                ++c[coord_of_arg_[size_t(q)][p]];
            n = c[0] + c[1] + c[2] + c[3];
            if (n > s_.order + 1)
                return other;
            if (n == s_.order + 1)
                return truncated;
            i = s_.ind(q, c[0], c[1], c[2], c[3]);
            assert(s_.derivatives[i].is_equal(b));
            return key;
        }
        return other;
    }

    static bool same_arguments(const ex& a, const ex& b) {
        if (a.nops() != b.nops())
            return false;
        for (size_t k = 0; k < a.nops(); ++k)
            if (!a.op(k).is_equal(b.op(k)))
                return false;
        return true;
    }
};

ex product_of(const exvector& factors, const std::vector<size_t>& skip) {
    exvector rest;
    rest.reserve(factors.size());
    for (size_t k = 0; k < factors.size(); ++k)
        if (std::find(skip.begin(), skip.end(), k) == skip.end())
            rest.push_back(factors[k]);
    return GiNaC::dynallocate<GiNaC::mul>(std::move(rest));
}

} // namespace

void TPDE::eat(ex e) {
    if (e.is_zero())
        return;
    const ex E = e.expand();
    const DerivativeTable table(*this);

    Group remainder;
    std::unordered_map<long, Group> lin;
    std::unordered_map<int64_t, Group> prod;

    exvector factors;
    std::vector<KeyFactor> keys;
    std::vector<size_t> skip;

    auto take_term = [&](const ex& T) {
        factors.clear();
        keys.clear();
        if (GiNaC::is_exactly_a<GiNaC::mul>(T))
            for (size_t k = 0; k < T.nops(); ++k)
                factors.push_back(T.op(k));
        else
            factors.push_back(T);

        bool hidden = !table.exact_drops();
        bool truncated = false;
        for (size_t k = 0; k < factors.size(); ++k) {
            const ex& f = factors[k];
            if (GiNaC::is_a<GiNaC::numeric>(f) ||
                (table.exact_drops() && GiNaC::is_a<GiNaC::symbol>(f)))
                continue;
            const bool is_power = GiNaC::is_exactly_a<GiNaC::power>(f);
            const ex& b = is_power ? f.op(0) : f;
            long i = -1;
            int n = 0;
            const DerivativeTable::Kind kind = table.classify(b, i, n);
            int exponent = 1;
            if (is_power && !positive_integer(f.op(1), exponent)) {
                // Invisible to coeff, but the rules reach into it.
                if (kind != DerivativeTable::other || holds_derivative(f))
                    hidden = true;
                continue;
            }
            if (kind == DerivativeTable::key)
                keys.push_back(KeyFactor{i, n, table.rank(i, n), exponent, k});
            else if (kind == DerivativeTable::truncated)
                truncated = true;
            else if (hides_derivative(b))
                hidden = true;
        }

        // The first derivative in walk order held to the power 1 or 2 claims the term.
        const KeyFactor* first = nullptr;
        for (const KeyFactor& k : keys)
            if ((k.exponent == 1 || k.exponent == 2) && (!first || k.rank < first->rank))
                first = &k;
        // Whatever else the stored part holds of the truncated derivatives.
        auto rest_is_truncated = [&](size_t used) { return truncated || keys.size() > used; };

        if (!first) {
            if (hidden)
                remainder.hidden.push_back(T);
            else if (!rest_is_truncated(0))
                remainder.kept.push_back(T);
            return;
        }
        skip.assign(1, first->slot);
        Group* g = nullptr;
        size_t used = 1;
        if (first->exponent == 2) {
            if (2 * first->n > mfco)
                return;
            g = &prod[pair_key(first->i, first->i)];
        } else {
            const KeyFactor* second = nullptr;
            for (const KeyFactor& k : keys)
                if (&k != first && k.exponent == 1 && (!second || k.rank < second->rank))
                    second = &k;
            if (second) {
                if (first->n + second->n > mfco)
                    return;
                skip.push_back(second->slot);
                used = 2;
                g = &prod[pair_key(first->i, second->i)];
            } else {
                g = &lin[first->i];
            }
        }
        if (hidden)
            g->hidden.push_back(product_of(factors, skip));
        else if (!rest_is_truncated(used))
            g->kept.push_back(product_of(factors, skip));
    };

    if (GiNaC::is_exactly_a<GiNaC::add>(E))
        for (size_t k = 0; k < E.nops(); ++k)
            take_term(E.op(k));
    else
        take_term(E);

    auto part = [&](Group& g) {
        ex p = GiNaC::dynallocate<GiNaC::add>(std::move(g.kept));
        if (!g.hidden.empty()) {
            const ex h = GiNaC::dynallocate<GiNaC::add>(std::move(g.hidden));
            p += h.expand().subs(truncation_rules).expand();
        }
        return p;
    };
    const int b = buf();
    for (auto& [i, g] : lin) {
        const ex p = part(g);
        if (!p.is_zero())
            linear[b][i] += p;
    }
    for (auto& [key, g] : prod)
        add_product(products[b], key, part(g));
    const ex p = part(remainder);
    if (!p.is_zero())
        abs_term += p;
}
