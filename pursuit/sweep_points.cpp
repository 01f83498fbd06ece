// A sweep's grid (sweep_points.h): the point of each index, its search, its
// row. A row's inputs come first, so that a resumed .partial can be checked
// against the points it claims.
#include "pursuit/sweep_points.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pursuit/check.h"
#include "pursuit/csv.h"

const char* const sweep_header_without_game =
    "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,start_pa2,"
    "iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";

namespace {

// The cells of what point p of r is: the columns up to and with turn.
// Adds the cells of what point p is to row: the sweep's inputs, up to and
// with turn.
void add_inputs(row_cells& row, const sweep_request& r, const program& p) {
    const scenario& g = p.game;
    row.insert(row.end(), {r.name.c_str(), g.rho, p.tmax, p.dpmin, (double)p.nmax});
    row.insert(row.end(), p.start.begin(), p.start.end());
    for (float v : {g.x1, g.y1, g.theta, g.x2, g.y2, g.v1, g.v2, g.turn}) row.push_back(v);
}

}  // namespace

const char* stop_reason(const program& p, const search& found) {
    return found.dp < p.dpmin ? "step" : "iterations";
}

std::string sweep_header(const sweep_request& r) { return header_line(sweep_table(r.check)); }

std::string row_inputs(const sweep_request& r, const program& p) {
    row_cells inputs;
    add_inputs(inputs, r, p);
    return csv_fields(sweep_table(r.check), inputs, p.setup) + ",";
}

long sweep_points(const sweep_request& r) {
    long n = 1;
    for (const varied& v : r.vary) n *= (long)v.values.size();
    return n;
}

program sweep_point(const sweep_request& r, long i) {
    program p = r.prog;
    for (size_t k = r.vary.size(); k-- > 0;) {
        long n = (long)r.vary[k].values.size();
        set_setting(p, r.vary[k].what, r.vary[k].values[(size_t)(i % n)]);
        i /= n;
    }
    return p;
}

namespace {

// A test hook: the search of point PURSUIT_TEST_HOLD_POINT=N (or, with
// "N-", of every point from N on) never ends, as a search that runs for ever
// would.
bool held(long i) {
    static const char* asked = std::getenv("PURSUIT_TEST_HOLD_POINT");
    if (!asked) return false;
    char* end;
    long n = std::strtol(asked, &end, 10);
    return *end == '-' ? i >= n : i == n;
}

}  // namespace

std::string sweep_row(const sweep_request& r, long i) {
    if (held(i))
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    program p = sweep_point(r, i);
    search found = full_speed_search(p);
    // One row's cells for each thread, made once: a sweep writes millions.
    static thread_local row_cells row;
    row.clear();
    add_inputs(row, r, p);
    row.insert(row.end(), {(double)found.s, stop_reason(p, found),
                           (double)found.stats().evaluations, found.dp, found.sl1, found.sl2});
    row.insert(row.end(), found.p, found.p + max_costates);
    if (r.check) {  // how much lower each player's own cost comes alone
        point_check c = check_point(search_end(p, found));
        row.insert(row.end(), {gain(c.pursuer), gain(c.evader)});
    }
    return csv_row(sweep_table(r.check), row, p.setup);
}

bool whole_row(const sweep_request& r, const program& p, const std::string& row) {
    const table& t = sweep_table(r.check);
    std::vector<std::string> f = split_at_commas(row);
    if (f.size() != t.size()) return false;
    // The results, from iterations on: the inputs are the point's (row_inputs).
    for (size_t i = (size_t)column_index(t, "iterations"); i < f.size(); i++)
        if (!csv_field_fits(t[i], f[i], p.setup)) return false;
    return true;
}

void row_plotted(const sweep_request& r, const std::string& row, float* first, float* second) {
    const table& t = sweep_table(r.check);
    std::vector<std::string> f = split_at_commas(row);
    auto value = [&](const std::string& name) {
        return std::strtof(f[(size_t)column_index(t, name)].c_str(), nullptr);
    };
    if (r.plot_value.empty()) {
        *first = value("sl1");
        *second = value("sl2");
    } else {
        *first = value(r.plot_value);  // each of plot_values is a column's name
    }
}
