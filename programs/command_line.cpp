// Reading pursuit's command line (command_line.h). A setting's text is read
// as the C library reads a float (strtof) or an int, and must be wholly a
// number; a count below 1 and a tmax above 1000 are refused.
#include "programs/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "programs/settings.h"

namespace {

// Turns the words after run or sweep into a filled request, or throws a usage_error that says what
// is wrong. read_run and read_sweep copy the program named first, then step an option_reader over
// the remaining words. read_setting sees each option first and writes the shared settings into
// that copy; an option it declines is matched against the command's own. A later option overwrites
// an earlier one, except that --vary adds up. Rules that join several options are checked after
// the last word, since options come in any order.
const float max_tmax = 1000;  // 100,000 integration steps

// The table is read both ways: read_setting_name goes from text to enumerator, setting_name back.
// A setting without a row here cannot be varied, and setting_name gives "?" for it.
struct named_setting {
    const char* name;
    setting what;
};
const named_setting settings_by_name[] = {
    {"rho", setting::rho}, {"tmax", setting::tmax}, {"dpmin", setting::dpmin},
    {"px1", setting::px1}, {"py1", setting::py1},   {"pa1", setting::pa1},
    {"px2", setting::px2}, {"py2", setting::py2},   {"pa2", setting::pa2},
};

const std::vector<std::string> program_names = {"chauffeur", "gridsweep", "planesweep"};
// Both commands start their list of known words from this one, which serves suggestions alone. The
// matching itself is in read_setting, so an option added there belongs here too.
const std::vector<std::string> setting_options = {"--rho", "--start", "--tmax", "--dpmin",
                                                  "--nmax"};

// Made to be appended to a message as it is: it brings its own leading space, and is empty when no
// known word is near enough.
std::string suggestion(const std::string& word, const std::vector<std::string>& known) {
    std::string near = nearest(word, known);
    return near.empty() ? "" : " (did you mean " + near + "?)";
}

// end is where the C library stopped reading. Empty text and a leading space are refused here
// because strtof, strtod and strtol accept them without complaint; *end == 0 refuses trailing
// characters, as in "1.5x". Text with no number at all leaves end at its start, on a character
// that is not 0, and so fails too.
bool wholly(const char* text, const char* end) {
    return *text && !std::isspace((unsigned char)*text) && *end == 0;
}

float read_float(const std::string& what, const std::string& text) {
    char* end;
    float v = std::strtof(text.c_str(), &end);
    if (!wholly(text.c_str(), end)) throw usage_error(what + " is not a number: '" + text + "'");
    return v;
}

// The ends of a --vary range are read as double, so that the steps between them are computed in
// double and rounded to float once.
double read_double(const std::string& what, const std::string& text) {
    char* end;
    double v = std::strtod(text.c_str(), &end);
    if (!wholly(text.c_str(), end)) throw usage_error(what + " is not a number: '" + text + "'");
    return v;
}

// errno is cleared first because strtol sets it on overflow but never resets it. The int limits
// matter where long is wider than int: callers cast the count to int, and 3000000000 would not
// survive that.
long read_count(const std::string& what, const std::string& text) {
    char* end;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!wholly(text.c_str(), end) || errno == ERANGE || v > INT_MAX || v < INT_MIN)
        throw usage_error(what + " is not a whole number: '" + text + "'");
    if (v < 1) throw usage_error(what + " must be at least 1, not " + text);
    return v;
}

// The start costates px1,py1,pa1,px2,py2[,pa2]: six, or five for a set
// without pa2.
void read_start(program& prog, const std::string& text) {
    std::vector<std::string> parts = split_at_commas(text);
    // The number of parts must match exactly, so that a pa2 given to a program without one is
    // refused instead of ignored. An empty part, as in "1,,2", counts here and is then refused by
    // read_float.
    size_t wanted = prog.setup.has_pa2 ? 6 : 5;
    if (parts.size() != wanted)
        throw usage_error("--start takes " + std::to_string(wanted) +
                          " costates, px1,py1,pa1,px2,py2" + (wanted == 6 ? ",pa2" : "") +
                          ", not '" + text + "'");
    for (size_t i = 0; i < parts.size(); i++)
        prog.start[i] = read_float("--start's costate " + std::to_string(i + 1), parts[i]);
}

// Serves both --tmax and each value of a varied tmax. Exactly 1000 passes.
void check_tmax(float tmax) {
    if (tmax > max_tmax) throw usage_error("tmax above 1000 is refused");
}

// pa2 gets its own message where the costate set lacks it, since the name is right but does not
// apply. The loop skips it for the same programs, which keeps it out of the suggestions. The names
// collected in known matter only once no row has matched.
setting read_setting_name(const program& prog, const std::string& name) {
    if (name == "pa2" && !prog.setup.has_pa2)
        throw usage_error("--vary cannot vary pa2: this program's costates have none");
    std::vector<std::string> known;
    for (const named_setting& s : settings_by_name) {
        if (s.what == setting::pa2 && !prog.setup.has_pa2) continue;
        if (name == s.name) return s.what;
        known.push_back(s.name);
    }
    throw usage_error("--vary cannot vary '" + name + "'" + suggestion(name, known));
}

// NAME=FROM:TO:COUNT.
varied read_vary(const program& prog, const std::string& text) {
    // Each search starts from the one before. Without a colon, c1 + 1 wraps round to 0 and c2
    // means nothing, but the test of c1 refuses the text first. A third colon is refused as well.
    size_t eq = text.find('='), c1 = text.find(':', eq), c2 = text.find(':', c1 + 1);
    if (eq == std::string::npos || c1 == std::string::npos || c2 == std::string::npos ||
        text.find(':', c2 + 1) != std::string::npos)
        throw usage_error("--vary takes NAME=FROM:TO:COUNT, not '" + text + "'");
    varied v;
    v.what = read_setting_name(prog, text.substr(0, eq));
    double from = read_double("--vary's FROM", text.substr(eq + 1, c1 - eq - 1));
    double to = read_double("--vary's TO", text.substr(c1 + 1, c2 - c1 - 1));
    long count = read_count("--vary's COUNT", text.substr(c2 + 1));
    // Checked before the loop, so that a huge COUNT is refused before memory is taken for its
    // values.
    if (count > max_sweep_points) throw usage_error("more than 100 million points");
    // A COUNT of 1 gives FROM alone, which also avoids dividing by count - 1 = 0. For rho=0:1:5
    // the values are 0, 0.25, 0.5, 0.75 and 1. FROM may lie above TO; the steps then go down.
    for (long i = 0; i < count; i++)
        v.values.push_back(count == 1
                               ? (float)from
                               : (float)(from + (double)i * (to - from) / (double)(count - 1)));
    if (v.what == setting::tmax)
        for (float t : v.values) check_tmax(t);
    return v;
}

// The arguments as options: "--name value" or "--name=value", in order.
struct option_reader {
    // args is a reference, so the vector must outlive the reader. at is the next word not yet
    // taken.
    option_reader(const std::vector<std::string>& all, size_t first) : args(all), at(first) {}
    const std::vector<std::string>& args;
    size_t at;
    std::string name, value;
    bool has_value = false;

    // Splits at the first equals sign only, so --vary=rho=0:1:5 gives the name --vary and the
    // value rho=0:1:5. A word that does not begin with two dashes is left whole.
    bool next() {
        if (at >= args.size()) return false;
        name = args[at++];
        has_value = false;
        size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        return true;
    }
    // Takes the next word whatever it looks like, so that --start can be followed by a negative
    // number. In "--rho --tmax 3" the value of --rho is therefore --tmax, which read_float
    // refuses. has_value is set so that a second call returns the same value and takes no further
    // word.
    const std::string& take_value() {
        if (!has_value) {
            if (at >= args.size()) throw usage_error(name + " needs a value");
            value = args[at++];
            has_value = true;
        }
        return value;
    }
    // Refuses a flag written with a value, such as --resume=yes; a word after the flag is left for
    // next() to read as an option.
    void no_value() {
        if (has_value) throw usage_error(name + " takes no value");
    }
};

// One of the settings options, into prog; false when the option is none.
bool read_setting(option_reader& o, program& prog) {
    if (o.name == "--rho") {
        prog.game.rho = read_float("--rho", o.take_value());
    } else if (o.name == "--start") {
        read_start(prog, o.take_value());
    } else if (o.name == "--tmax") {
        prog.tmax = read_float("--tmax", o.take_value());
        check_tmax(prog.tmax);
    } else if (o.name == "--dpmin") {
        prog.dpmin = read_float("--dpmin", o.take_value());
    } else if (o.name == "--nmax") {
        prog.nmax = (int)read_count("--nmax", o.take_value());
    } else {
        // Nothing has been taken from the reader at this point, so the caller can still match the
        // name and take its value.
        return false;
    }
    return true;
}

// A word without a leading dash is taken for a second program name and not for a misspelt option,
// hence the two messages.
[[noreturn]] void unknown_option(const std::string& command, const std::string& word,
                                 const std::vector<std::string>& known) {
    if (word.rfind("-", 0) != 0)
        throw usage_error("pursuit " + command + " takes one program, not also '" + word + "'");
    throw usage_error("unknown option " + word + " of pursuit " + command +
                      suggestion(word, known));
}

// The program named first, with its own settings.
program first_program(const std::vector<std::string>& args, const std::string& command,
                      std::string* name) {
    // args starts after the command's own name, so the program must be its first word; both
    // callers then start their option_reader at 1.
    if (args.empty() || args[0].rfind("-", 0) == 0)
        throw usage_error("pursuit " + command +
                          " needs a program: chauffeur, gridsweep or planesweep");
    *name = args[0];
    // Returned by value: the options change the caller's copy, and the built-in program, which is
    // const, stays as it is.
    return program_named(args[0]);
}

}  // namespace

const char* setting_name(setting s) {
    for (const named_setting& n : settings_by_name)
        if (n.what == s) return n.name;
    return "?";
}

// Keeps the known word with the smallest edit distance under a limit that grows with the word's
// length. A word of 5 letters has the limit 5 / 3 + 2 = 3, so a distance of 2 is still near and 3
// is not. Between equals the first in the list wins.
std::string nearest(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    size_t best_distance = word.size() / 3 + 2;  // farther than this is no suggestion
    for (const std::string& k : known) {
        // Levenshtein's distance, one row at a time.
        std::vector<size_t> row(k.size() + 1);
        // Row 0: making the first j letters of k out of nothing takes j insertions.
        for (size_t j = 0; j <= k.size(); j++) row[j] = j;
        for (size_t i = 1; i <= word.size(); i++) {
            // After pass i, row[j] is the distance from word's first i letters to k's first j.
            // diagonal keeps the previous row's value at j - 1, which has already been overwritten
            // by the time j needs it; up saves row[j] for the next step.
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

const program& program_named(const std::string& name) {
    if (name == "chauffeur") return chauffeur_program;
    if (name == "gridsweep") return gridsweep_program;
    if (name == "planesweep") return planesweep_program;
    throw usage_error("no program named '" + name + "'" + suggestion(name, program_names));
}

// The costates are found by position: px1 is enumerator 3 and pa2 is 8, so pa2 goes to start[5]. A
// setting that is not a costate needs a branch of its own here, and a place in the enum before px1
// or after pa2.
void set_setting(program& prog, setting s, float v) {
    if (s == setting::rho)
        prog.game.rho = v;
    else if (s == setting::tmax)
        prog.tmax = v;
    else if (s == setting::dpmin)
        prog.dpmin = v;
    else  // a start costate: they stand in the costate set's order
        prog.start[(size_t)((int)s - (int)setting::px1)] = v;
}

std::vector<std::string> split_at_commas(const std::string& text) {
    // Starting with one empty part makes the count the number of commas plus one, even for empty
    // text or a trailing comma. The sweep's field check relies on this where a row ends in an
    // empty pa2. Quotes have no special meaning.
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == ',')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

run_request read_run(const std::vector<std::string>& args) {
    run_request r;
    r.prog = first_program(args, "run", &r.name);
    std::vector<std::string> known = setting_options;
    known.insert(known.end(), {"--no-window", "--no-pause"});
    option_reader o(args, 1);
    while (o.next()) {
        if (read_setting(o, r.prog)) continue;
        if (o.name == "--no-window") {
            o.no_value();
            r.mode.window = false;
        } else if (o.name == "--no-pause") {
            o.no_value();
            r.mode.paused = false;
        } else {
            unknown_option("run", o.name, known);
        }
    }
    return r;
}

sweep_request read_sweep(const std::vector<std::string>& args) {
    sweep_request r;
    r.prog = first_program(args, "sweep", &r.name);
    std::vector<std::string> known = setting_options;
    known.insert(known.end(), {"--vary", "--jobs", "--out", "--resume", "--plot", "--plot-value"});
    option_reader o(args, 1);
    while (o.next()) {
        if (read_setting(o, r.prog)) continue;
        if (o.name == "--vary") {
            varied v = read_vary(r.prog, o.take_value());
            // A setting varied twice would multiply the grid while the later list overwrote the
            // other at each point, so it is refused.
            for (const varied& before : r.vary)
                if (before.what == v.what)
                    throw usage_error(std::string("--vary names ") + setting_name(v.what) +
                                      " twice");
            r.vary.push_back(v);
        } else if (o.name == "--jobs") {
            r.jobs = (int)read_count("--jobs", o.take_value());
        } else if (o.name == "--out") {
            r.out = o.take_value();
            if (r.out.empty()) throw usage_error("--out needs a file name");
        } else if (o.name == "--resume") {
            o.no_value();
            r.resume = true;
        } else if (o.name == "--plot") {
            r.plot = o.take_value();
            if (r.plot.empty()) throw usage_error("--plot needs a file name");
        } else if (o.name == "--plot-value") {
            const std::string& v = o.take_value();
            if (v != "sl1" && v != "sl2")
                throw usage_error("--plot-value is sl1 or sl2, not '" + v + "'");
            r.plot_sl2 = v == "sl2";
        } else {
            unknown_option("sweep", o.name, known);
        }
    }
    if (r.vary.empty()) throw usage_error("pursuit sweep needs at least one --vary");
    // Multiplied in double because the product can exceed a long before it is compared: two lists
    // of 100 million values give 1e16.
    double points = 1;
    for (const varied& v : r.vary) points *= (double)v.values.size();
    if (points > (double)max_sweep_points) throw usage_error("more than 100 million points");
    // These checks stand after the loop because --resume may come before --out, and --plot before
    // the last --vary.
    if (r.resume && r.out.empty()) throw usage_error("--resume needs --out FILE");
    if (!r.plot.empty() && r.vary.size() > 2)
        throw usage_error("--plot draws one or two varied settings, not " +
                          std::to_string(r.vary.size()));
    return r;
}
