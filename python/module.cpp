// The Python module's native part, _pursuit: the search and sweeps of the
// command line, reached with the command line's own arguments, so that every
// setting is read, checked and refused as `pursuit run` and `pursuit sweep`
// read it. The figures come back as the floats the search found; the Python
// package (python/pursuit/__init__.py) gives them their names and arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "programs/program.h"
#include "pursuit/command_line.h"
#include "pursuit/sweep_points.h"

namespace py = pybind11;

namespace {

const int signal_check_ms = 100;  // how often a sweep looks for Ctrl-C and reports progress

// The request the arguments make, or ValueError with the command line's
// reason.
pursuit_request request(command c, const std::vector<std::string>& args) {
    try {
        return read_request(c, args);
    } catch (const usage_error& e) {
        throw py::value_error(e.what());
    }
}

// One search as `pursuit run PROGRAM SETTINGS --no-window --no-pause` runs it,
// its lines kept instead of printed.
py::dict run(const std::vector<std::string>& args) {
    pursuit_request r = request(run_command, args);
    const program& prog = r.prog;
    std::string lines;
    search_options options;
    options.drawn = false;
    options.printed = false;
    options.paused = false;
    options.keep_history = true;
    options.lines = &lines;
    search_setup setup = prog.setup;
    setup.pace = pacing::none;
    search found = [&] {
        py::gil_scoped_release unlocked;
        return solve(setup, prog.game, prog.tmax, prog.dpmin, prog.nmax, options,
                     prog.start.data());
    }();
    int n = costate_count(*found.setup);
    py::dict out;
    out["sl1"] = found.sl1;
    out["sl2"] = found.sl2;
    out["dp"] = found.dp;
    out["iterations"] = found.s;
    out["evaluations"] = found.stats().evaluations;
    out["stopped"] = found.dp < prog.dpmin ? "step" : "iterations";
    out["costates"] = std::vector<float>(found.p, found.p + n);
    out["transcript"] = lines + result_block_text(found);
    std::vector<py::tuple> history;
    for (const search_line& l : found.history) {
        py::list row;
        row.append(l.iteration);
        for (float v : {l.dp, l.sl1, l.sl2}) row.append(v);
        for (int k = 0; k < n; k++) row.append(l.p[k]);
        history.push_back(py::tuple(row));
    }
    out["history"] = history;
    const float p[traj_costates] = {found.p[px1], found.p[py1], found.p[pa1], found.p[px2],
                                    found.p[py2]};
    std::vector<py::tuple> paths;
    std::vector<step_state> states = traj_states(found.game, prog.tmax, p);
    for (size_t i = 0; i < states.size(); i++) {
        const step_state& s = states[i];
        paths.push_back(py::make_tuple(i, s.t, s.x1, s.y1, s.theta, s.x2, s.y2, s.px1, s.py1, s.pa1,
                                       s.px2, s.py2, s.sl1, s.sl2));
    }
    out["paths"] = paths;
    return out;
}

// The rows of a sweep in grid order (each without its line end), searched on
// jobs threads (0: every core) with the interpreter let go. Every tenth of a
// second the calling thread looks for Ctrl-C (which stops the workers and
// raises KeyboardInterrupt) and calls progress(done, points) where given.
std::vector<std::string> sweep_rows(const std::vector<std::string>& args, int jobs,
                                    py::object progress) {
    pursuit_request r = request(sweep_command, args);
    long points = sweep_points(r);
    std::vector<std::string> rows((size_t)points);
    std::atomic<long> next{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable changed;
    long done = 0;
    auto work = [&] {
        for (long i; !stop.load() && (i = next.fetch_add(1)) < points;) {
            std::string row = sweep_row(r, i);
            std::lock_guard<std::mutex> lock(m);
            rows[(size_t)i] = std::move(row);
            done++;
            changed.notify_all();
        }
    };
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    long threads = std::min<long>(jobs > 0 ? jobs : (long)cores, std::max(1L, points));
    std::vector<std::thread> workers;
    for (long j = 0; j < threads; j++) workers.emplace_back(work);
    auto finish = [&] {
        stop = true;
        py::gil_scoped_release unlocked;
        for (std::thread& w : workers) w.join();
    };
    for (;;) {
        long seen;
        {
            py::gil_scoped_release unlocked;
            std::unique_lock<std::mutex> lock(m);
            changed.wait_for(lock, std::chrono::milliseconds(signal_check_ms),
                             [&] { return done == points; });
            seen = done;
        }
        try {
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            if (!progress.is_none()) progress(seen, points);
        } catch (...) {
            finish();
            throw;
        }
        if (seen == points) break;
    }
    finish();
    return rows;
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

}  // namespace

PYBIND11_MODULE(_pursuit, m) {
    m.doc() = "the search and sweeps of pursuit, from the command line's own code";
    m.def("run", &run, py::arg("args"),
          "One search; args as after `pursuit run`. A dict of its results.");
    m.def("sweep_rows", &sweep_rows, py::arg("args"), py::arg("jobs"), py::arg("progress"),
          "A sweep's CSV rows in grid order; args as after `pursuit sweep`.");
    m.def(
        "sweep_header",
        [](const std::vector<std::string>& args) {
            return sweep_header(request(sweep_command, args));
        },
        py::arg("args"), "The sweep's CSV header; args as after `pursuit sweep`.");
    m.def("floats", &floats, py::arg("texts"), "CSV figures as float32, each read once.");
    m.attr("version") = PURSUIT_VERSION;
}
