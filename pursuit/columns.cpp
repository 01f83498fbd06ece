// The tables of the files pursuit writes (columns.h), and the cells of a
// run's paths and history.
#include "pursuit/columns.h"

#include <array>

namespace {

const table sweep_inputs_and_results = {
    {"program", field::word},
    {"rho", field::number},
    {"tmax", field::number},
    {"dpmin", field::number},
    {"nmax", field::count},
    {"start_px1", field::costate, px1},
    {"start_py1", field::costate, py1},
    {"start_pa1", field::costate, pa1},
    {"start_px2", field::costate, px2},
    {"start_py2", field::costate, py2},
    {"start_pa2", field::costate, pa2},
    {"start_x1", field::number},
    {"start_y1", field::number},
    {"start_theta", field::number},
    {"start_x2", field::number},
    {"start_y2", field::number},
    {"v1", field::number},
    {"v2", field::number},
    {"turn", field::number},
    {"iterations", field::count},
    {"stopped", field::word, -1, "step iterations not-finite"},
    {"evaluations", field::count},
    {"dp", field::number},
    {"sl1", field::number},
    {"sl2", field::number},
    {"px1", field::costate, px1},
    {"py1", field::costate, py1},
    {"pa1", field::costate, pa1},
    {"px2", field::costate, px2},
    {"py2", field::costate, py2},
    {"pa2", field::costate, pa2},
};

// With --capture R: 1 where min_distance is at most R, else 0.
const table capture_column = {{"captured", field::count}};

// How much lower each player's own cost comes alone (pursuit check).
const table check_gains = {{"gain1", field::number}, {"gain2", field::number}};

// What a point of a continued sweep, or of one from a start already turned,
// started from: the settings' start, that start taken as turned
// (--start-turned), or the costates the point before it ended at; after the
// inputs, up to and with turn.
const column started_column = {"started", field::word, -1, "start turned previous"};

table joined(table a, const table& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

table with_started(table t) {
    t.insert(t.begin() + column_index(t, "turn") + 1, started_column);
    return t;
}

}  // namespace

const table chase_table = {
    {"min_distance", field::number}, {"t_min_distance", field::number}, {"x1_end", field::number},
    {"y1_end", field::number},       {"x2_end", field::number},         {"y2_end", field::number},
};

const table& sweep_table(bool check, bool started, bool capture) {
    // Each of the eight, made once: a sweep asks for its table at every row.
    static const std::array<table, 8> tables = [] {
        std::array<table, 8> made;
        for (int k = 0; k < 8; k++) {
            table t = joined(sweep_inputs_and_results, chase_table);
            if (k & 2) t = with_started(t);
            if (k & 4) t = joined(t, capture_column);
            if (k & 1) t = joined(t, check_gains);
            made[(size_t)k] = t;
        }
        return made;
    }();
    return tables[(check ? 1 : 0) | (started ? 2 : 0) | (capture ? 4 : 0)];
}

const table paths_table = {
    {"step", field::count}, {"t", field::number},     {"x1", field::number},
    {"y1", field::number},  {"theta", field::number}, {"x2", field::number},
    {"y2", field::number},  {"px1", field::number},   {"py1", field::number},
    {"pa1", field::number}, {"px2", field::number},   {"py2", field::number},
    {"sl1", field::number}, {"sl2", field::number},
};

const table history_table = {
    {"iteration", field::count},  {"dp", field::number},        {"sl1", field::number},
    {"sl2", field::number},       {"px1", field::costate, px1}, {"py1", field::costate, py1},
    {"pa1", field::costate, pa1}, {"px2", field::costate, px2}, {"py2", field::costate, py2},
    {"pa2", field::costate, pa2},
};

const char* field_name(field kind) {
    switch (kind) {
        case field::count:
            return "count";
        case field::word:
            return "word";
        case field::number:
            return "number";
        case field::costate:
            return "costate";
    }
    return "";
}

bool is_held(const column& c, const search_setup& setup) {
    return c.kind != field::costate || c.costate < costate_count(setup);
}

std::string header_line(const table& t) {
    std::string line;
    for (const column& c : t) line += (line.empty() ? "" : ",") + std::string(c.name);
    return line;
}

int column_index(const table& t, const std::string& name) {
    for (size_t i = 0; i < t.size(); i++)
        if (name == t[i].name) return (int)i;
    return -1;
}

namespace {

// The costates of the search's end that its integration takes.
struct final_costates {
    float p[traj_costates];
    explicit final_costates(const search& found)
        : p{found.p[px1], found.p[py1], found.p[pa1], found.p[px2], found.p[py2]} {}
};

}  // namespace

std::vector<row_cells> paths_rows(const program& prog, const search& found) {
    std::vector<row_cells> rows;
    std::vector<step_state> states = traj_states(found.game, prog.tmax, final_costates(found).p);
    for (size_t i = 0; i < states.size(); i++) {
        const step_state& s = states[i];
        rows.push_back({(double)i, s.t, s.x1, s.y1, s.theta, s.x2, s.y2, s.px1, s.py1, s.pa1, s.px2,
                        s.py2, s.sl1, s.sl2});
    }
    return rows;
}

chase_end final_chase(const program& prog, const search& found) {
    return traj_chase_end(found.game, prog.tmax, final_costates(found).p);
}

row_cells chase_cells(const chase_end& end) {
    return {end.min_distance, end.t_min_distance, end.x1, end.y1, end.x2, end.y2};
}

std::vector<row_cells> history_rows(const search& found) {
    std::vector<row_cells> rows;
    for (const search_line& l : found.history) {
        row_cells row = {(double)l.iteration, l.dp, l.sl1, l.sl2};
        row.insert(row.end(), l.p, l.p + max_costates);
        rows.push_back(row);
    }
    return rows;
}
