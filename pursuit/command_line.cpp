// Reading pursuit's command line (command_line.h). A setting's text is read
// as the C library reads a float (strtof) or an int, and must be wholly a
// number; a count below 1, a tmax that is not above 0 or is above 1000, a
// rho or game setting that is not finite, and a negative speed or turn rate
// are refused.
#include "pursuit/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "programs/settings.h"
#include "pursuit/csv.h"

namespace {

const float max_tmax = 1000;    // 100,000 integration steps
const size_t help_column = 20;  // where the options' help starts in the usage

struct named_setting {
    const char* name;
    setting what;
};
const named_setting settings_by_name[] = {
    {"rho", setting::rho},     {"tmax", setting::tmax}, {"dpmin", setting::dpmin},
    {"px1", setting::px1},     {"py1", setting::py1},   {"pa1", setting::pa1},
    {"px2", setting::px2},     {"py2", setting::py2},   {"pa2", setting::pa2},
    {"nmax", setting::nmax},   {"x1", setting::x1},     {"y1", setting::y1},
    {"theta", setting::theta}, {"x2", setting::x2},     {"y2", setting::y2},
    {"v1", setting::v1},       {"v2", setting::v2},     {"turn", setting::turn},
};

const std::vector<std::string> program_names = {"chauffeur", "gridsweep", "planesweep"};

bool wholly(const char* text, const char* end) {
    return *text && !std::isspace((unsigned char)*text) && *end == 0;
}

float read_float(const std::string& what, const std::string& text) {
    char* end;
    float v = std::strtof(text.c_str(), &end);
    if (!wholly(text.c_str(), end)) throw usage_error(what + " is not a number: '" + text + "'");
    return v;
}

double read_double(const std::string& what, const std::string& text) {
    char* end;
    double v = std::strtod(text.c_str(), &end);
    if (!wholly(text.c_str(), end))
        throw usage_error(what + " is not a number: '" + text + "'" +
                          (text.find("pi") != std::string::npos
                               ? " (pi is not a word of ours: write its digits, 3.14159265)"
                               : ""));
    return v;
}

long read_count(const std::string& what, const std::string& text) {
    char* end;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!wholly(text.c_str(), end))
        throw usage_error(what + " is not a whole number: '" + text + "'");
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
        throw usage_error(what + " must be at most " + std::to_string(INT_MAX) + ", not " + text);
    if (v < 1) throw usage_error(what + " must be at least 1, not " + text);
    return v;
}

// count floats between commas, as the option names them.
std::vector<float> read_floats(const std::string& option, size_t count, const char* names,
                               const std::string& text) {
    std::vector<std::string> parts = split_at_commas(text);
    if (parts.size() != count)
        throw usage_error(option + " takes " + std::to_string(count) + " numbers, " + names +
                          ", not '" + text + "'");
    std::vector<float> v;
    for (size_t i = 0; i < parts.size(); i++)
        v.push_back(read_float(option + "'s number " + std::to_string(i + 1), parts[i]));
    return v;
}

// The start costates px1,py1,pa1,px2,py2[,pa2]: six, or five for a set
// without pa2.
void read_start(program& prog, const std::string& text) {
    size_t wanted = (size_t)costate_count(prog.setup);
    bool six = wanted == max_costates;
    std::vector<std::string> parts = split_at_commas(text);
    if (parts.size() != wanted)
        throw usage_error("--start takes " + std::to_string(wanted) +
                          " costates, px1,py1,pa1,px2,py2" + (six ? ",pa2" : "") + ", not '" +
                          text + "'");
    for (size_t i = 0; i < parts.size(); i++)
        prog.start[i] = read_float("--start's costate " + std::to_string(i + 1), parts[i]);
}

bool is_game(setting s) { return s >= setting::x1; }
// The settings that must be finite: the scenario's.
bool must_be_finite(setting s) { return s == setting::rho || is_game(s); }
bool is_rate(setting s) { return s >= setting::v1; }

// A value of setting s that the search cannot take, refused with what names it.
void check_value(const std::string& what, setting s, float v) {
    if (s == setting::tmax && v > max_tmax) throw usage_error("tmax above 1000 is refused");
    if (s == setting::nmax && !(v >= 1 && v == std::floor(v) && v <= (float)max_sweep_nmax))
        throw usage_error(what + " must be whole numbers from 1 to " +
                          std::to_string(max_sweep_nmax) + ", not " + csv_number(v));
    if (s == setting::tmax && !(v > 0))
        throw usage_error("tmax must be above 0 (the horizon), not " + csv_number(v));
    if (must_be_finite(s) && !std::isfinite(v))
        throw usage_error(what + " must be a finite number, not " + csv_number(v));
    if (is_rate(s) && v < 0)
        throw usage_error(what + " must not be negative (" + setting_name(s) + " is a " +
                          (s == setting::turn ? "turn rate" : "speed") + ")");
}

// Sets s of prog to v once it is checked.
void set_checked(program& prog, const std::string& what, setting s, float v) {
    check_value(what, s, v);
    set_setting(prog, s, v);
}

setting read_setting_name(const program& prog, const std::string& name) {
    bool held = costate_count(prog.setup) > pa2;
    if (name == "pa2" && !held)
        throw usage_error("--vary cannot vary pa2: this program's costates have none");
    std::vector<std::string> known;
    for (const named_setting& s : settings_by_name) {
        if (s.what == setting::pa2 && !held) continue;
        if (name == s.name) return s.what;
        known.push_back(s.name);
    }
    std::string near = suggestion(name, known), all;
    for (const std::string& k : known) all += (all.empty() ? "" : ", ") + k;
    throw usage_error("--vary cannot vary '" + name + "'" +
                      (near.empty() ? " (it varies " + all + ")" : near));
}

// NAME=FROM:TO:COUNT.
varied read_vary(const program& prog, const std::string& text) {
    size_t eq = text.find('='), c1 = text.find(':', eq), c2 = text.find(':', c1 + 1);
    if (eq == std::string::npos || c1 == std::string::npos || c2 == std::string::npos ||
        text.find(':', c2 + 1) != std::string::npos)
        throw usage_error("--vary takes NAME=FROM:TO:COUNT, not '" + text + "'");
    varied v;
    v.what = read_setting_name(prog, text.substr(0, eq));
    double from = read_double("--vary's FROM", text.substr(eq + 1, c1 - eq - 1));
    double to = read_double("--vary's TO", text.substr(c1 + 1, c2 - c1 - 1));
    long count = read_count("--vary's COUNT", text.substr(c2 + 1));
    if (count > max_sweep_points) throw usage_error("more than 100 million points");
    double step = count == 1 ? 0 : (to - from) / (double)(count - 1);
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        throw usage_error("--vary's FROM and TO must make a grid of finite numbers, not '" + text +
                          "'");
    for (long i = 0; i < count; i++) {
        float value = count == 1 ? (float)from
                                 : (float)(from + (double)i * (to - from) / (double)(count - 1));
        if (!std::isfinite(value))
            throw usage_error("--vary's value " + std::to_string(i + 1) + " of '" + text +
                              "' is too large for a float");
        v.values.push_back(value);
    }
    for (float value : v.values)
        check_value(std::string("--vary's ") + setting_name(v.what), v.what, value);
    return v;
}

void add_vary(pursuit_request& r, const std::string& text) {
    varied v = read_vary(r.prog, text);
    for (const varied& before : r.vary)
        if (before.what == v.what)
            throw usage_error(std::string("--vary names ") + setting_name(v.what) + " twice");
    r.vary.push_back(v);
}

std::string file_name(const char* option, const std::string& value) {
    if (value.empty()) throw usage_error(std::string(option) + " needs a file name");
    return value;
}

// One option: its name, the name of its value in the usage (none: it takes
// no value), the commands that take it, its help (lines after the first
// start at the help column), and what it does to the request.
struct option {
    const char* name;
    const char* value;
    unsigned commands;
    const char* help;
    void (*apply)(pursuit_request& r, const std::string& value);
};

const unsigned every = every_command;

const option options[] = {
    {"--rho", "R", every, "the scenario's orientation in radians (0)",
     [](pursuit_request& r, const std::string& v) {
         set_checked(r.prog, "--rho", setting::rho, read_float("--rho", v));
     }},
    {"--start", "P", every,
     "the start costates px1,py1,pa1,px2,py2[,pa2], before the rotation\n"
     "by rho (0,0,0,1,0,0; planesweep takes five)",
     [](pursuit_request& r, const std::string& v) { read_start(r.prog, v); }},
    {"--tmax", "T", every, "the horizon (3; at most 1000)",
     [](pursuit_request& r, const std::string& v) {
         set_checked(r.prog, "--tmax", setting::tmax, read_float("--tmax", v));
     }},
    {"--dpmin", "D", every, "the search ends once its step falls below D (the program's)",
     [](pursuit_request& r, const std::string& v) { r.prog.dpmin = read_float("--dpmin", v); }},
    {"--nmax", "N", every, "at most N iterations, N at least 1 (the program's)",
     [](pursuit_request& r, const std::string& v) { r.prog.nmax = (int)read_count("--nmax", v); }},
    {"--pursuer", "X1,Y1,THETA", every,
     "the pursuer's start and heading, before the rotation by rho (0,0,0)",
     [](pursuit_request& r, const std::string& v) {
         std::vector<float> f = read_floats("--pursuer", 3, "X1,Y1,THETA", v);
         set_checked(r.prog, "--pursuer's X1", setting::x1, f[0]);
         set_checked(r.prog, "--pursuer's Y1", setting::y1, f[1]);
         set_checked(r.prog, "--pursuer's THETA", setting::theta, f[2]);
     }},
    {"--evader", "X2,Y2", every, "the evader's start, before the rotation by rho (-3,1)",
     [](pursuit_request& r, const std::string& v) {
         std::vector<float> f = read_floats("--evader", 2, "X2,Y2", v);
         set_checked(r.prog, "--evader's X2", setting::x2, f[0]);
         set_checked(r.prog, "--evader's Y2", setting::y2, f[1]);
     }},
    {"--v1", "V", every, "the pursuer's speed (5)",
     [](pursuit_request& r, const std::string& v) {
         set_checked(r.prog, "--v1", setting::v1, read_float("--v1", v));
     }},
    {"--v2", "V", every, "the evader's speed (3)",
     [](pursuit_request& r, const std::string& v) {
         set_checked(r.prog, "--v2", setting::v2, read_float("--v2", v));
     }},
    {"--turn", "B", every, "the pursuer's turn rate: its heading turns at B times u (2.5)",
     [](pursuit_request& r, const std::string& v) {
         set_checked(r.prog, "--turn", setting::turn, read_float("--turn", v));
     }},
    {"--no-window", nullptr, run_command, "no window, and no word of it",
     [](pursuit_request& r, const std::string&) { r.mode.window = false; }},
    {"--no-pause", nullptr, run_command,
     "no pauses and no wait for Enter: the search at full speed",
     [](pursuit_request& r, const std::string&) { r.mode.paused = false; }},
    {"--paths", "FILE.csv", run_command,
     "writes the final costates' integration, one row a step: the clock,\n"
     "both positions, the heading, the costates and the costs so far",
     [](pursuit_request& r, const std::string& v) { r.paths = file_name("--paths", v); }},
    {"--history", "FILE.csv", run_command,
     "writes the figures of every line the search prints: the iteration,\n"
     "the step, the costs and the costates",
     [](pursuit_request& r, const std::string& v) { r.history = file_name("--history", v); }},
    {"--check", nullptr, run_command | sweep_command,
     "run: after the result block, whether either player does better alone\n"
     "(pursuit help check); sweep: each row ends with each player's gain\n"
     "alone, gain1 and gain2",
     [](pursuit_request& r, const std::string&) { r.check = true; }},
    {"--vary", "NAME=FROM:TO:COUNT", sweep_command,
     "steps NAME (rho, tmax, dpmin, px1, py1, pa1, px2, py2, pa2, nmax,\n"
     "x1, y1, theta, x2, y2, v1, v2, turn) over COUNT values, the float\n"
     "nearest FROM + i (TO - FROM) / (COUNT - 1); several make a grid,\n"
     "the last varying fastest",
     add_vary},
    {"--jobs", "N", sweep_command, "N threads (every core); the bytes are the same whatever N is",
     [](pursuit_request& r, const std::string& v) { r.jobs = (int)read_count("--jobs", v); }},
    {"--jobs", "N", run_command,
     "N threads (1) integrate the search's next candidates at once (a\n"
     "paced one's, chauffeur's without --no-pause, one at a time); every\n"
     "line, picture and file is the same whatever N is",
     [](pursuit_request& r, const std::string& v) {
         r.mode.threads = (int)std::min(read_count("--jobs", v), 1024L);
     }},
    {"--rank-timeout", "S", sweep_command,
     "under MPI, stops the sweep when a rank is silent for S seconds\n"
     "(10, or 5 times the longest silence seen if more)",
     [](pursuit_request& r, const std::string& v) {
         r.rank_timeout = read_double("--rank-timeout", v);
         if (!(r.rank_timeout > 0 && r.rank_timeout <= 1e6))
             throw usage_error("--rank-timeout is seconds above 0, at most 1000000, not " + v);
     }},
    {"--out", "FILE", sweep_command,
     "the CSV (standard output without); written as FILE.partial and\n"
     "renamed when whole",
     [](pursuit_request& r, const std::string& v) { r.out = file_name("--out", v); }},
    {"--resume", nullptr, sweep_command,
     "continues FILE.partial of a sweep that was stopped (one that holds\n"
     "no row yet starts it)",
     [](pursuit_request& r, const std::string&) { r.resume = true; }},
    {"--restart", nullptr, sweep_command,
     "starts over, throwing FILE.partial away (without it or --resume, an\n"
     "existing FILE.partial is refused)",
     [](pursuit_request& r, const std::string&) { r.restart = true; }},
    {"--plot", "FILE.svg", sweep_command,
     "one varied setting: both final costs against it; two: a map",
     [](pursuit_request& r, const std::string& v) {
         r.plot = file_name("--plot", v);
         if (r.plot.size() < 4 || r.plot.compare(r.plot.size() - 4, 4, ".svg") != 0)
             throw usage_error("--plot draws SVG: its file's name ends in .svg, not '" + v + "'");
     }},
    {"--plot-value", "V", sweep_command,
     "what the plot draws: sl1, sl2, iterations or evaluations (over\n"
     "one setting both costs, over two sl1)",
     [](pursuit_request& r, const std::string& v) {
         if (std::find(plot_values.begin(), plot_values.end(), v) == plot_values.end())
             throw usage_error("--plot-value is sl1, sl2, iterations or evaluations, not '" + v +
                               "'" + suggestion(v, plot_values));
         r.plot_value = v;
     }},
};

const char* command_name(command c) {
    return c == run_command ? "run" : c == sweep_command ? "sweep" : "check";
}

// The option of that name that command c takes, or nullptr.
const option* option_named(command c, const std::string& name) {
    for (const option& o : options)
        if ((o.commands & c) && name == o.name) return &o;
    return nullptr;
}

[[noreturn]] void unknown_option(command c, const std::string& word) {
    std::string name = command_name(c);
    if (word.rfind("-", 0) != 0)
        throw usage_error("pursuit " + name + " takes one program, not also '" + word + "'");
    std::vector<std::string> known;
    for (const option& o : options)
        if (o.commands & c) known.push_back(o.name);
    throw usage_error("unknown option " + word + " of pursuit " + name + suggestion(word, known));
}

}  // namespace

const char* setting_name(setting s) {
    for (const named_setting& n : settings_by_name)
        if (n.what == s) return n.name;
    return "?";
}

std::string nearest(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    size_t best_distance = word.size() / 2 + 1;  // farther than this is no suggestion
    for (const std::string& k : known) {
        // Levenshtein's distance, one row at a time.
        std::vector<size_t> row(k.size() + 1);
        for (size_t j = 0; j <= k.size(); j++) row[j] = j;
        for (size_t i = 1; i <= word.size(); i++) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= k.size(); j++) {
                size_t up = row[j];
                size_t change = diagonal + (word[i - 1] == k[j - 1] ? 0 : 1);
                row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), change);
                diagonal = up;
            }
        }
        if (row[k.size()] < best_distance) {
            best_distance = row[k.size()];
            best = k;
        }
    }
    return best;
}

std::string suggestion(const std::string& word, const std::vector<std::string>& known) {
    std::string near = nearest(word, known);
    return near.empty() ? "" : " (did you mean " + near + "?)";
}

const program& program_named(const std::string& name) {
    if (name == "chauffeur") return chauffeur_program;
    if (name == "gridsweep") return gridsweep_program;
    if (name == "planesweep") return planesweep_program;
    throw usage_error("no program named '" + name + "'" + suggestion(name, program_names));
}

void set_setting(program& prog, setting s, float v) {
    // The game's settings, x1 to turn in their order, as the scenario's fields.
    static float scenario::*const game_fields[] = {&scenario::x1, &scenario::y1,  &scenario::theta,
                                                   &scenario::x2, &scenario::y2,  &scenario::v1,
                                                   &scenario::v2, &scenario::turn};
    if (s == setting::rho)
        prog.game.rho = v;
    else if (s == setting::tmax)
        prog.tmax = v;
    else if (s == setting::dpmin)
        prog.dpmin = v;
    else if (s == setting::nmax)
        prog.nmax = (int)v;
    else if (is_game(s))
        prog.game.*game_fields[(int)s - (int)setting::x1] = v;
    else  // a start costate: they stand in the costate set's order
        prog.start[(size_t)((int)s - (int)setting::px1)] = v;
}

std::vector<std::string> split_at_commas(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == ',')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

std::string options_help(unsigned c) {
    std::string text;
    for (const option& o : options) {
        bool setting = o.commands == every;
        if (c == every ? !setting : setting || !(o.commands & c)) continue;
        std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // A head too long for its column has its help on the lines below.
        head += head.size() < help_column ? std::string(help_column - head.size(), ' ')
                                          : "\n" + std::string(help_column, ' ');
        text += head;
        for (const char* h = o.help; *h; h++) {
            text += *h;
            if (*h == '\n') text += std::string(help_column, ' ');
        }
        text += '\n';
    }
    return text;
}

// The arguments as options: "--name value" or "--name=value", in order.
pursuit_request read_request(command c, const std::vector<std::string>& args) {
    std::string name = command_name(c);
    if (args.empty() || args[0].rfind("-", 0) == 0)
        throw usage_error("pursuit " + name +
                          " needs a program: chauffeur, gridsweep or planesweep");
    pursuit_request r;
    r.name = args[0];
    r.prog = program_named(args[0]);
    for (size_t at = 1; at < args.size();) {
        std::string word = args[at++], value;
        size_t eq = word.find('=');
        bool has_value = word.rfind("--", 0) == 0 && eq != std::string::npos;
        if (has_value) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
        }
        const option* o = option_named(c, word);
        if (!o) unknown_option(c, word);
        if (!o->value && has_value) throw usage_error(word + " takes no value");
        if (o->value && !has_value) {
            if (at >= args.size()) throw usage_error(word + " needs a value");
            value = args[at++];
        }
        o->apply(r, value);
    }
    return r;
}
