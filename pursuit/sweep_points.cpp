// A sweep's grid (sweep_points.h): the point of each index, its search, its
// row. A row's inputs come first, so that a resumed .partial can be checked
// against the points it claims.
#include "pursuit/sweep_points.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "pursuit/check.h"
#include "pursuit/csv.h"

const char* const sweep_header_without_game =
    "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,start_pa2,"
    "iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";

namespace {

// Adds the cells of what point p is to row: the sweep's inputs, up to and
// with turn.
void add_inputs(row_cells& row, const sweep_request& r, const program& p) {
    const scenario& g = p.game;
    row.insert(row.end(), {r.name.c_str(), g.rho, p.tmax, p.dpmin, (double)p.nmax});
    row.insert(row.end(), p.start.begin(), p.start.end());
    for (float v : {g.x1, g.y1, g.theta, g.x2, g.y2, g.v1, g.v2, g.turn}) row.push_back(v);
}

// The columns of r's rows.
const table& row_table(const sweep_request& r) {
    return sweep_table(r.check, r.continued || r.prog.start_turned, r.capture > 0);
}

}  // namespace

bool finite_costs(float sl1, float sl2) { return std::isfinite(sl1) && std::isfinite(sl2); }

const char* stop_reason(const program& p, const search& found) {
    if (!finite_costs(found.sl1, found.sl2)) return "not-finite";
    return found.dp < p.dpmin ? "step" : "iterations";
}

std::string sweep_header_without_chase(const sweep_request& r) {
    std::string head = header_line(sweep_table(false));
    return head.substr(0, head.find(",min_distance")) + (r.check ? ",gain1,gain2" : "");
}

bool captured(const chase_end& end, float radius) { return end.min_distance <= radius; }

std::string sweep_header(const sweep_request& r) { return header_line(row_table(r)); }

std::string row_inputs(const sweep_request& r, const program& p) {
    row_cells inputs;
    add_inputs(inputs, r, p);
    return csv_fields(row_table(r), inputs, p.setup) + ",";
}

long sweep_points(const sweep_request& r) {
    long n = 1;
    for (const varied& v : r.vary) n *= (long)v.values.size();
    return n;
}

long line_points(const sweep_request& r) {
    return r.continued ? (long)r.vary.back().values.size() : 1;
}

bool starts_from_previous(const sweep_request& r, long i) {
    return r.continued && i % line_points(r) != 0;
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

std::string sweep_row(const sweep_request& r, long i, const float* previous, float* ended) {
    if (held(i))
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    program p = sweep_point(r, i), searched = p;
    bool from_previous = starts_from_previous(r, i);
    if (from_previous) {
        std::copy(previous, previous + max_costates, searched.start.begin());
        searched.start_turned = true;
    }
    search found = full_speed_search(searched);
    if (ended) std::copy(found.p, found.p + max_costates, ended);
    // One row's cells for each thread, made once: a sweep writes millions.
    static thread_local row_cells row;
    row.clear();
    add_inputs(row, r, p);
    if (const char* started = started_word(r, i)) row.push_back(started);
    row.insert(row.end(), {(double)found.s, stop_reason(p, found),
                           (double)found.stats().evaluations, found.dp, found.sl1, found.sl2});
    row.insert(row.end(), found.p, found.p + max_costates);
    chase_end end = final_chase(p, found);
    row_cells chase = chase_cells(end);
    row.insert(row.end(), chase.begin(), chase.end());
    if (r.capture > 0) row.push_back(captured(end, r.capture) ? 1.0 : 0.0);
    if (r.check) {  // how much lower each player's own cost comes alone
        // On this thread alone: the sweep's threads already fill the cores.
        answer_budget one_thread;
        one_thread.threads = 1;
        point_check c = check_point(search_end(p, found), one_thread);
        row.insert(row.end(), {gain(c.pursuer), gain(c.evader)});
    }
    return csv_row(row_table(r), row, p.setup);
}

void sweep_line(const sweep_request& r, long first, const float* previous,
                const std::function<bool(long i, const std::string& row)>& take) {
    float p[max_costates] = {};
    if (starts_from_previous(r, first)) std::copy(previous, previous + max_costates, p);
    long end = (first / line_points(r) + 1) * line_points(r);
    for (long i = first; i < end; i++)
        if (!take(i, sweep_row(r, i, p, p) + row_end)) return;
}

void row_costates(const sweep_request& r, long i, const std::string& row, float* p) {
    const table& t = row_table(r);
    program point = sweep_point(r, i);
    std::vector<std::string> f = split_at_commas(row);
    size_t at = (size_t)column_index(t, "px1");  // the ended costates, px1 ... pa2 in turn
    for (int k = 0; k < max_costates; k++)
        p[k] = is_held(t[at + (size_t)k], point.setup)
                   ? std::strtof(f[at + (size_t)k].c_str(), nullptr)
                   : point.start[(size_t)k];
}

const char* started_word(const sweep_request& r, long i) {
    if (column_index(row_table(r), "started") < 0) return nullptr;
    return starts_from_previous(r, i) ? "previous" : r.prog.start_turned ? "turned" : "start";
}

bool whole_row(const sweep_request& r, const program& p, const std::string& row) {
    const table& t = row_table(r);
    std::vector<std::string> f = split_at_commas(row);
    if (f.size() != t.size()) return false;
    // The fields past turn: the inputs are the point's (row_inputs).
    for (size_t k = (size_t)column_index(t, "turn") + 1; k < f.size(); k++)
        if (!csv_field_fits(t[k], f[k], p.setup)) return false;
    return true;
}

bool captured_at_radius(const sweep_request& r, const std::string& row) {
    if (!(r.capture > 0)) return true;
    const table& t = row_table(r);
    std::vector<std::string> f = split_at_commas(row);
    chase_end end = {};
    end.min_distance = std::strtof(f[(size_t)column_index(t, "min_distance")].c_str(), nullptr);
    return f[(size_t)column_index(t, "captured")] == (captured(end, r.capture) ? "1" : "0");
}

void row_plotted(const sweep_request& r, const std::string& row, float* first, float* second) {
    const table& t = row_table(r);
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
