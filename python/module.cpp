// The Python module's native part, _pursuit: the search and sweeps of the
// command line, reached with the command line's own arguments, so that every
// setting is read, checked and refused as `pursuit run` and `pursuit sweep`
// read it; and the settings table's names, the package's keywords. The
// figures come back as the floats the search found, with the columns of
// pursuit's files (pursuit/columns.h); the Python package
// (python/pursuit/__init__.py) makes arrays of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "programs/program.h"
#include "pursuit/check.h"
#include "pursuit/columns.h"
#include "pursuit/command_line.h"
#include "pursuit/run.h"
#include "pursuit/solve.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_points.h"

namespace py = pybind11;

namespace {

const int report_every_ms = 100;  // the least time between two calls of a sweep's progress

// The request that read makes of the arguments, or ValueError with the
// command line's reason.
template <class request_type>
request_type request(request_type (*read)(const std::vector<std::string>& args),
                     const std::vector<std::string>& args) {
    try {
        return read(args);
    } catch (const usage_error& e) {
        throw py::value_error(e.what());
    }
}

// A table's columns as Python reads them: (name, kind) each.
py::list columns_of(const table& t) {
    py::list columns;
    for (const column& c : t) columns.append(py::make_tuple(c.name, field_name(c.kind)));
    return columns;
}

// Rows of cells as a table's file holds them, for Python: the names of the
// columns the setup holds, and a tuple a row of their values, each a
// count's int, a word's str or a float's float (the float exactly).
py::dict rows_of(const table& t, const std::vector<row_cells>& rows, const search_setup& setup) {
    py::list names;
    for (const column& c : t)
        if (is_held(c, setup)) names.append(c.name);
    py::list tuples;
    for (const row_cells& row : rows) {
        py::list values;
        for (size_t i = 0; i < t.size(); i++) {
            if (!is_held(t[i], setup)) continue;
            if (t[i].kind == field::word)
                values.append(row[i].word);
            else if (t[i].kind == field::count)
                values.append((long long)row[i].number);
            else
                values.append(row[i].number);
        }
        tuples.append(py::tuple(values));
    }
    py::dict out;
    out["columns"] = names;
    out["rows"] = tuples;
    return out;
}

// The costates of a point that the program's set holds.
std::vector<float> costates_of(const judged_point& point) {
    return std::vector<float>(point.q, point.q + (point.has_pa2 ? max_costates : pa2));
}

const char* verdict_word(verdict v) {
    return v == verdict::equilibrium       ? "equilibrium"
           : v == verdict::not_equilibrium ? "not an equilibrium"
                                           : "inconclusive";
}

// A check as `pursuit check` prints it, first its first line, and what it found.
py::dict check_of(const std::string& first, const point_check& c, float tol) {
    judgement j = judge(c, tol);
    std::string lines = first + "\n";
    for (const std::string& l : check_lines(c, j)) lines += l + "\n";
    py::dict out;
    out["verdict"] = verdict_word(j.said);
    out["text"] = j.text;
    out["sl1"] = c.sl1;
    out["sl2"] = c.sl2;
    out["gain1"] = gain(c.pursuer);
    out["gain2"] = gain(c.evader);
    out["costates"] = costates_of(c.point);
    judged_point answer = c.point;  // each player's answer, the other's costates held
    std::copy(c.pursuer.q, c.pursuer.q + max_costates, answer.q);
    out["pursuer"] = costates_of(answer);
    std::copy(c.evader.q, c.evader.q + max_costates, answer.q);
    out["evader"] = costates_of(answer);
    out["transcript"] = lines;
    return out;
}

// `pursuit check` with args: its lines kept instead of printed.
py::dict check(const std::vector<std::string>& args) {
    judge_request r = request(read_check_request, args);
    std::string first;
    point_check c = [&] {
        py::gil_scoped_release unlocked;
        if (r.has_at) {
            point_check at = check_point(point_of(r.prog, r.at));
            first = given_point_line(at);
            return at;
        }
        search found = full_speed_search(r.prog);
        point_check end = check_point(search_end(r.prog, found));
        first = search_end_line(end, found);
        return end;
    }();
    return check_of(first, c, r.tol);
}

// `pursuit solve` with args: its lines kept instead of printed.
py::dict solve_of(const std::vector<std::string>& args) {
    judge_request r = request(read_solve_request, args);
    solved s = [&] {
        py::gil_scoped_release unlocked;
        return solve(r, false);
    }();
    std::string lines;
    for (const std::string& l : s.lines) lines += l + "\n";
    py::list cycle;
    for (const judged_point& p : s.cycle) cycle.append(costates_of(p));
    py::dict out;
    out["found"] = s.found;
    out["text"] = s.verdict;
    out["sl1"] = s.sl1;
    out["sl2"] = s.sl2;
    out["gain1"] = s.gain1;
    out["gain2"] = s.gain2;
    out["costates"] = costates_of(s.point);
    out["rounds"] = s.rounds;
    out["cycle"] = cycle;
    out["transcript"] = lines;
    return out;
}

// One search as `pursuit run PROGRAM SETTINGS --no-window --no-pause` runs it,
// its lines kept instead of printed (and with --check, the check of its
// end); with capture (--capture's text, read as a sweep reads it), whether
// the players came within it.
py::dict run(const std::vector<std::string>& args, py::object capture) {
    run_request r = request(read_run_request, args);
    float radius = 0;
    if (!capture.is_none()) {
        try {
            radius = read_capture(capture.cast<std::string>());
        } catch (const usage_error& e) {
            throw py::value_error(e.what());
        }
    }
    const program& prog = r.prog;
    std::string lines;
    search_options options = unseen_search;
    options.keep_history = true;
    options.lines = &lines;
    options.threads = r.mode.threads;
    search found = [&] {
        py::gil_scoped_release unlocked;
        return full_speed_search(prog, options);
    }();
    int n = costate_count(*found.setup);
    py::dict out;
    out["sl1"] = found.sl1;
    out["sl2"] = found.sl2;
    out["dp"] = found.dp;
    out["iterations"] = found.s;
    out["evaluations"] = found.stats().evaluations;
    out["stopped"] = stop_reason(prog, found);
    out["costates"] = std::vector<float>(found.p, found.p + n);
    out["transcript"] = lines + result_block_text(found);
    if (r.check) {
        point_check c = [&] {
            py::gil_scoped_release unlocked;
            return check_point(search_end(prog, found));
        }();
        py::dict checked = check_of(search_end_line(c, found), c, judge_request{}.tol);
        out["check"] = checked;
        out["transcript"] =
            out["transcript"].cast<std::string>() + checked["transcript"].cast<std::string>();
    }
    out["history"] = rows_of(history_table, history_rows(found), *found.setup);
    out["paths"] = rows_of(paths_table, paths_rows(prog, found), *found.setup);
    chase_end end = final_chase(prog, found);
    row_cells chase = chase_cells(end);
    for (size_t i = 0; i < chase_table.size(); i++) out[chase_table[i].name] = chase[i].number;
    out["captured"] = radius > 0 ? py::object(py::bool_(captured(end, radius))) : py::none();
    std::string not_finite = not_finite_costs(found);  // pursuit run's line on standard error
    out["not_finite"] = not_finite.empty() ? py::object(py::none()) : py::str(not_finite);
    return out;
}

// A sweep as `pursuit sweep` runs it with args (which name its --out file),
// its threads working with the interpreter let go: the same rows, .partial,
// lock and resume. The calling thread, at each look of the writer, looks for
// Ctrl-C and calls progress(done, points) where given, at most ten times a
// second; either's exception stops the sweep, leaving its .partial, and is
// raised here. Raises OSError when the file could not be written (the
// reason on standard error, as the command line writes it).
void sweep(const std::vector<std::string>& args, py::object progress) {
    sweep_request r = request(read_sweep, args);
    r.progress = false;
    std::unique_ptr<py::error_already_set> raised;
    auto last_report = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    r.keep_going = [&](long done, long points) {
        py::gil_scoped_acquire locked;
        try {
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            auto now = std::chrono::steady_clock::now();
            bool due = now - last_report >= std::chrono::milliseconds(report_every_ms);
            if (!progress.is_none() && (due || done == points)) {
                last_report = now;
                progress(done, points);
            }
            return true;
        } catch (py::error_already_set& e) {
            raised = std::make_unique<py::error_already_set>(std::move(e));
            return false;
        }
    };
    int status;
    try {
        py::gil_scoped_release unlocked;
        status = sweep_on_threads(r);
    } catch (const usage_error& e) {  // the file: a folder, another sweep's, held by another
        throw py::value_error(e.what());
    }
    if (raised) throw std::move(*raised);
    if (status != 0) {  // what went wrong is on standard error, as the command line says it
        PyErr_SetString(PyExc_OSError, ("could not write " + r.out).c_str());
        throw py::error_already_set();
    }
}

// Figures as a sweep's CSV writes them, each read straight to the float it
// names (never through a double, which could round it twice); an empty
// field, a costate the set does not hold, is not a number.
py::array_t<float> floats(const std::vector<std::string>& texts) {
    py::array_t<float> out((py::ssize_t)texts.size());
    float* v = out.mutable_data();
    for (size_t i = 0; i < texts.size(); i++)
        v[i] = texts[i].empty() ? NAN : std::strtof(texts[i].c_str(), nullptr);
    return out;
}

// Each setting's keyword, in the usage's order.
py::tuple setting_keywords() {
    py::list names;
    for (const user_setting& us : user_settings) names.append(us.name);
    return py::tuple(names);
}

// The settings whose values are lists, each with its items' names.
py::dict setting_lists() {
    py::dict lists;
    for (const user_setting& us : user_settings) {
        if (us.kind != setting_kind::list) continue;
        py::list items;
        for (setting s : us.numbers) items.append(setting_name(s));
        lists[us.name] = py::tuple(items);
    }
    return lists;
}

}  // namespace

PYBIND11_MODULE(_pursuit, m) {
    m.doc() = "the search and sweeps of pursuit, from the command line's own code";
    m.def("run", &run, py::arg("args"), py::arg("capture") = py::none(),
          "One search; args as after `pursuit run`. A dict of its results.");
    m.def("check", &check, py::arg("args"),
          "A check; args as after `pursuit check`. A dict of its verdict and figures.");
    m.def("solve", &solve_of, py::arg("args"),
          "A solve; args as after `pursuit solve`. A dict of what it found.");
    m.def("sweep", &sweep, py::arg("args"), py::arg("progress"),
          "A sweep into its --out file; args as after `pursuit sweep`.");
    m.def("floats", &floats, py::arg("texts"), "CSV figures as float32, each read once.");
    py::dict columns;
    // started only with --continue or --start-turned, captured only with
    // --capture, gain1 and gain2 only with --check
    columns["sweep"] = columns_of(sweep_table(true, true, true));
    columns["paths"] = columns_of(paths_table);
    columns["history"] = columns_of(history_table);
    columns["chase"] = columns_of(chase_table);  // a run's, as its sweep row ends them
    m.attr("columns") = columns;
    m.attr("programs") = py::tuple(py::cast(program_names));
    m.attr("settings") = setting_keywords();
    m.attr("setting_lists") = setting_lists();
    m.attr("variables") = py::tuple(py::cast(setting_names()));
    m.attr("version") = PURSUIT_VERSION;
}
