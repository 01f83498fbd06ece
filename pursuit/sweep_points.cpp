// A sweep's grid (sweep_points.h): the point of each index, its search, its
// row. A row's inputs come first, so that a resumed .partial can be checked
// against the points it claims.
#include "pursuit/sweep_points.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pursuit/check.h"
#include "pursuit/csv.h"

namespace {

const char* const header =
    "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,start_pa2,"
    "start_x1,start_y1,start_theta,start_x2,start_y2,v1,v2,turn,"
    "iterations,stopped,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";
const char* const check_header = ",gain1,gain2";

}  // namespace

const char* const sweep_header_without_game =
    "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,start_pa2,"
    "iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2";

namespace {

const int fields = 31, check_fields = 2;
const int iterations_field = 19, stopped_field = 20, evaluations_field = 21, sl1_field = 23,
          sl2_field = 24;

}  // namespace

const char* stop_reason(const program& p, const search& found) {
    return found.dp < p.dpmin ? "step" : "iterations";
}

std::string sweep_header(const sweep_request& r) {
    return std::string(header) + (r.check ? check_header : "");
}

std::string row_inputs(const sweep_request& r, const program& p) {
    const scenario& g = p.game;
    std::string row = r.name + "," + csv_number(g.rho) + "," + csv_number(p.tmax) + "," +
                      csv_number(p.dpmin) + "," + std::to_string(p.nmax) + ",";
    row += csv_costates(p.setup, p.start.data()) + ",";
    for (float v : {g.x1, g.y1, g.theta, g.x2, g.y2, g.v1, g.v2, g.turn})
        row += csv_number(v) + ",";
    return row;
}

search search_point(const program& p) {
    search_setup setup = p.setup;
    setup.pace = pacing::none;
    return solve(setup, p.game, p.tmax, p.dpmin, p.nmax, unseen_search, p.start.data());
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
    search found = search_point(p);
    std::string row = row_inputs(r, p) + std::to_string(found.s) + "," + stop_reason(p, found) +
                      "," + std::to_string(found.stats().evaluations) + "," + csv_number(found.dp) +
                      "," + csv_number(found.sl1) + "," + csv_number(found.sl2);
    row += "," + csv_costates(p.setup, found.p);
    if (r.check) {  // how much lower each player's own cost comes alone
        alone pursuer, evader;
        check_both(p, found, &pursuer, &evader);
        row += "," + csv_number(pursuer.cost - pursuer.best) + "," +
               csv_number(evader.cost - evader.best);
    }
    return row;
}

bool whole_row(const sweep_request& r, const program& p, const std::string& row) {
    std::vector<std::string> f = split_at_commas(row);
    if (f.size() != (size_t)(fields + (r.check ? check_fields : 0))) return false;
    auto count = [](const std::string& t) {
        return !t.empty() && t.size() < 19 &&
               t.find_first_not_of("0123456789") == std::string::npos;
    };
    // A float as csv_number writes it: read back whole, and written the same.
    auto written = [](const std::string& t) {
        char* end;
        float v = std::strtof(t.c_str(), &end);
        return !t.empty() && *end == 0 && csv_number(v) == t;
    };
    if (!count(f[iterations_field]) || !count(f[evaluations_field])) return false;
    if (f[stopped_field] != "step" && f[stopped_field] != "iterations") return false;
    for (size_t i = evaluations_field + 1; i < f.size(); i++) {
        bool absent = i == (size_t)(sl2_field + 1 + pa2) && costate_count(p.setup) <= pa2;
        if (absent ? !f[i].empty() : !written(f[i])) return false;
    }
    return true;
}

void row_plotted(const sweep_request& r, const std::string& row, float* first, float* second) {
    std::vector<std::string> f = split_at_commas(row);
    auto value = [&](int field) { return std::strtof(f[(size_t)field].c_str(), nullptr); };
    const std::string& v = r.plot_value;
    if (v.empty()) {
        *first = value(sl1_field);
        *second = value(sl2_field);
    } else {
        *first = value(v == "sl1"          ? sl1_field
                       : v == "sl2"        ? sl2_field
                       : v == "iterations" ? iterations_field
                                           : evaluations_field);
    }
}
