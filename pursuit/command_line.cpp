// Reading pursuit's command line (command_line.h). A setting's text is read
// as the C library reads a float (strtof) or an int, and must be wholly a
// number; then it passes its check (setting_table.h), as a value --vary
// steps to does.
#include "pursuit/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "programs/settings.h"
#include "pursuit/csv.h"

namespace {

const size_t help_column = 20;  // where the options' help starts in the usage
const size_t help_width = 66;   // the widest line of a help that is wrapped

// The separator is left out while the text built so far is empty, so a list of no words gives ""
// and one word stands alone.
std::string joined(const std::vector<std::string>& words, const char* between) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : between) + w;
    return text;
}

// Tells whether strtof, strtod or strtol used up the whole text, where end is the place they
// stopped. Empty text has to be refused here, since its end is also a terminating zero. Leading
// space is refused because those functions skip it silently. In "12x" the end stands at the x, and
// where no number was found it stands at the start, so both fail the last test.
bool wholly(const char* text, const char* end) {
    return *text && !std::isspace((unsigned char)*text) && *end == 0;
}

// strtof also takes "inf" and "nan", and gives an infinity for text beyond a float's range, none
// of which is refused here. A caller that needs a finite number must test for it, as read_capture
// and --tol do.
float read_float(const std::string& what, const std::string& text) {
    char* end;
    float v = std::strtof(text.c_str(), &end);
    if (!wholly(text.c_str(), end)) throw usage_error(what + " is not a number: '" + text + "'");
    return v;
}

// Keeps the ends of a sweep in double, so that rounding to float happens once, on each value of
// the grid. Text like "2*pi" stops at the star, fails wholly and gets the hint about pi.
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

// Returns a number from 1 to INT_MAX or throws, so the callers that cast the result to int lose
// nothing.
long read_count(const std::string& what, const std::string& text) {
    char* end;
    // strtol sets errno on overflow but never clears it, so an older ERANGE would otherwise be
    // taken for this number's.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!wholly(text.c_str(), end))
        throw usage_error(what + " is not a whole number: '" + text + "'");
    // Where long is wider than int, the comparisons catch what does not fit in an int; where the
    // two are equally wide, only ERANGE can.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
        throw usage_error(what + " must be at most " + std::to_string(INT_MAX) + ", not " + text);
    if (v < 1) throw usage_error(what + " must be at least 1, not " + text);
    return v;
}

// Sets the numbers of list us in prog from its text, each checked: as many
// as the program holds, between commas.
void read_list(program& prog, const user_setting& us, const std::string& text) {
    std::string option = std::string("--") + us.name;
    std::vector<setting> items;
    std::vector<std::string> names;
    for (setting s : us.numbers)
        if (is_held(prog, s)) {
            // Only the numbers this program holds are asked for, so the count that the text must
            // have depends on the program and not on the option alone.
            items.push_back(s);
            names.push_back(setting_name(s));
        }
    // The value's name lists the items, or else (P) their own names do.
    std::string listed = std::strchr(us.value, ',') ? us.value : joined(names, ",");
    std::vector<std::string> parts = split_at_commas(text);
    if (parts.size() != items.size())
        throw usage_error(option + " takes " + std::to_string(items.size()) + " " + us.item +
                          "s, " + listed + ", not '" + text + "'");
    // All the parts are read before the first is set, so a part that is not a number leaves prog
    // as it was. The loop after this one checks and sets one item at a time; if a check throws
    // there, read_request's half-set request is dropped with it.
    std::vector<float> v;
    for (size_t i = 0; i < parts.size(); i++)
        v.push_back(read_float(option + "'s " + us.item + " " + std::to_string(i + 1), parts[i]));
    for (size_t i = 0; i < items.size(); i++) {
        std::string name = names[i];
        // The capitals are for the message of check_value only. The cast keeps toupper defined for
        // characters that are negative as a char.
        for (char& ch : name) ch = (char)std::toupper((unsigned char)ch);
        check_value(option + "'s " + name, items[i], v[i]);
        set_setting(prog, items[i], v[i]);
    }
}

// Sets us in prog from its text on the command line, each number checked.
void read_setting(program& prog, const user_setting& us, const std::string& text) {
    if (us.kind == setting_kind::list) return read_list(prog, us, text);
    std::string option = std::string("--") + us.name;
    // A count is read as a whole number, so "2.5" is refused instead of being cut to 2. A double
    // holds each int and each float exactly, so both kinds can share v without a change of value.
    double v = us.kind == setting_kind::count ? (double)read_count(option, text)
                                              : read_float(option, text);
    check_value(option, us.numbers[0], v);
    set_setting(prog, us.numbers[0], v);
}

// The number a sweep varies by that name, where prog holds it.
setting read_setting_name(const program& prog, const std::string& name) {
    // Gathers the names this program holds while looking for the one asked. If the loop ends
    // without a match the list is complete, so the suggestion below offers only settings that can
    // be varied here.
    std::vector<std::string> known;
    for (int i = 0; i < setting_count; i++) {
        setting s = (setting)i;
        // A setting that exists but is not held by the program gets its own message, since calling
        // it unknown would send the user looking for a spelling mistake.
        if (is_held(prog, s))
            known.push_back(setting_name(s));
        else if (name == setting_name(s))
            throw usage_error("--vary cannot vary " + name + ": this program's costates have none");
        if (name == setting_name(s)) return s;
    }
    std::string near = suggestion(name, known);
    throw usage_error("--vary cannot vary '" + name + "'" +
                      (near.empty() ? " (it varies " + joined(known, ", ") + ")" : near));
}

// NAME=FROM:TO:COUNT.
varied read_vary(const program& prog, const std::string& text) {
    // In "NAME=0:1:5" these are 4, 6 and 8, and the pieces between them are "0", "1" and "5". If
    // there is no first colon, c1 + 1 wraps round to 0 and c2 may be a false find, which is why
    // the test below refuses on eq and c1 as well as on c2.
    size_t eq = text.find('='), c1 = text.find(':', eq), c2 = text.find(':', c1 + 1);
    if (eq == std::string::npos || c1 == std::string::npos || c2 == std::string::npos ||
        text.find(':', c2 + 1) != std::string::npos)
        throw usage_error("--vary takes NAME=FROM:TO:COUNT, not '" + text + "'");
    varied v;
    v.what = read_setting_name(prog, text.substr(0, eq));
    double from = read_double("--vary's FROM", text.substr(eq + 1, c1 - eq - 1));
    double to = read_double("--vary's TO", text.substr(c1 + 1, c2 - c1 - 1));
    long count = read_count("--vary's COUNT", text.substr(c2 + 1));
    // Checked before the values are made, so that a huge COUNT cannot fill the memory first.
    if (count > max_sweep_points) throw usage_error("more than 100 million points");
    // The step is computed only to be tested. Two finite ends can still lie too far apart, as
    // -1e308 and 1e308 do, and their difference is then infinite. A single point has no step, and
    // 0 avoids dividing by zero.
    double step = count == 1 ? 0 : (to - from) / (double)(count - 1);
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        throw usage_error("--vary's FROM and TO must make a grid of finite numbers, not '" + text +
                          "'");
    for (long i = 0; i < count; i++) {
        // Each value is computed from FROM afresh, not by adding a step to the one before, so
        // rounding errors do not pile up along the line. 0:1:5 gives 0, 0.25, 0.5, 0.75 and 1.
        // With a COUNT of 1 the value is FROM and TO is not used.
        float value = count == 1 ? (float)from
                                 : (float)(from + (double)i * (to - from) / (double)(count - 1));
        // The ends are finite as doubles, but one such as 1e39 is beyond the largest float.
        if (!std::isfinite(value))
            throw usage_error("--vary's value " + std::to_string(i + 1) + " of '" + text +
                              "' is too large for a float");
        v.values.push_back(value);
    }
    std::string what = std::string("--vary's ") + setting_name(v.what);
    // Each value is checked now, so that a bad one is refused before the sweep begins. For a
    // count, 1:4:4 gives 1, 2, 3 and 4 and passes, while 1:4:3 gives 1, 2.5 and 4 and is refused
    // at 2.5.
    for (float value : v.values) {
        // A count's values are floats, whole only up to max_sweep_nmax.
        if (is_count(v.what) &&
            !(value >= 1 && value == std::floor(value) && value <= (float)max_sweep_nmax))
            throw usage_error(what + " must be whole numbers from 1 to " +
                              std::to_string(max_sweep_nmax) + ", not " + csv_number(value));
        check_value(what, v.what, value);
    }
    return v;
}

// Appends to the grid in the order the options are given, which decides which setting varies
// fastest. A setting named twice is refused, since one point of the grid cannot hold two values of
// it.
void add_vary(sweep_request& r, const std::string& text) {
    varied v = read_vary(r.prog, text);
    for (const varied& before : r.vary)
        if (before.what == v.what)
            throw usage_error(std::string("--vary names ") + setting_name(v.what) + " twice");
    r.vary.push_back(v);
}

// --at's costates: as many as the program's set holds, each a float.
void read_at(judge_request& r, const std::string& text) {
    int n = costate_count(r.prog.setup);
    std::vector<std::string> parts = split_at_commas(text);
    if ((int)parts.size() != n)
        throw usage_error("--at takes " + std::to_string(n) + " costates, " +
                          (n == max_costates ? "px1,py1,pa1,px2,py2,pa2" : "px1,py1,pa1,px2,py2") +
                          ", not '" + text + "'");
    // Entries of at beyond the program's n costates keep the zeros they were declared with.
    for (int i = 0; i < n; i++)
        r.at[i] = read_float("--at's costate " + std::to_string(i + 1), parts[(size_t)i]);
    r.has_at = true;
}

// "--out=" reaches here with an empty value. It must be refused, because an empty name in a
// request means that no file was asked for, and the option would be ignored silently.
std::string file_name(const char* option, const std::string& value) {
    if (value.empty()) throw usage_error(std::string(option) + " needs a file name");
    return value;
}

// The words of text in lines at most width long, between "\n".
std::string wrapped(const std::string& text, size_t width) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // The 1 is for the space before the word. At width 5, "ab cd ef" becomes "ab cd" and "ef".
        // A word longer than the width is not broken but put on a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    // The last line gets no "\n"; help_lines ends the text with one.
    return out + line;
}

// An option of run or sweep beside the settings: its name, the name of its
// value in the usage (none: it takes no value), the commands that take it,
// its help (lines after the first start at the help column), and what it
// does to the request of each command that takes it (or, any, to the program
// of whichever command takes it).
struct option {
    const char* name;
    const char* value;
    // A mask of command bits. Two entries may share a name if their masks do not overlap, as the
    // two --jobs do, each with its own help and action.
    unsigned commands;
    std::string help;
    // An entry must fill the pointer of each command in its mask, or else any, because apply calls
    // the pointer without testing it. Options that take no value are called with an empty one.
    void (*run)(run_request& r, const std::string& value);
    void (*sweep)(sweep_request& r, const std::string& value);
    // Looked at before the other three. It sees only the part that the requests have in common, so
    // one function serves all the commands.
    void (*any)(chosen_program& r, const std::string& value) = nullptr;
    void (*judge)(judge_request& r, const std::string& value) = nullptr;  // check's, solve's
};

const char* const check_help =
    "run: after the result block, whether either player does better alone\n"
    "(pursuit help check); sweep: each row ends with each player's gain\n"
    "alone, gain1 and gain2; up to a few seconds a search";

// The order here is the order of the usage. Some helps are put together when the table is built,
// from plot_values for one, which is ready by then because objects of one source file are
// initialized in the order they are defined.
const std::vector<option> options = {
    {"--start-turned", nullptr, every_command,
     "--start's costates are already turned by rho, as a search prints\n"
     "its end: taken as they are, so that a search starts exactly there",
     nullptr, nullptr, [](chosen_program& r, const std::string&) { r.prog.start_turned = true; }},
    {"--no-window", nullptr, run_command, "no window, and no word of it",
     [](run_request& r, const std::string&) { r.mode.window = false; }, nullptr},
    {"--no-pause", nullptr, run_command,
     "no pauses and no wait for Enter: the search at full speed",
     [](run_request& r, const std::string&) { r.mode.paused = false; }, nullptr},
    {"--paths", "FILE.csv", run_command,
     "writes the final costates' integration, one row a step: the clock,\n"
     "both positions, the heading, the costates and the costs so far",
     [](run_request& r, const std::string& v) { r.paths = file_name("--paths", v); }, nullptr},
    {"--history", "FILE.csv", run_command,
     "writes the figures of every line the search prints: the iteration,\n"
     "the step, the costs and the costates",
     [](run_request& r, const std::string& v) { r.history = file_name("--history", v); }, nullptr},
    {"--check", nullptr, run_command | sweep_command, check_help,
     [](run_request& r, const std::string&) { r.check = true; },
     [](sweep_request& r, const std::string&) { r.check = true; }},
    {"--capture", "R", sweep_command,
     "each row ends its chase with captured: 1 where the players came\n"
     "within R (min_distance <= R), else 0",
     nullptr, [](sweep_request& r, const std::string& v) { r.capture = read_capture(v); }},
    {"--vary", "NAME=FROM:TO:COUNT", sweep_command,
     wrapped("steps NAME (" + joined(setting_names(), ", ") +
                 ") over COUNT values, the float nearest FROM + i (TO - FROM) / (COUNT - 1); "
                 "several make a grid, the last varying fastest",
             help_width),
     nullptr, add_vary},
    {"--continue", nullptr, sweep_command,
     "each point after the first of a line (the points that differ only in\n"
     "the last --vary) starts where the point before it ended",
     nullptr, [](sweep_request& r, const std::string&) { r.continued = true; }},
    {"--jobs", "N", sweep_command, "N threads (every core); the bytes are the same whatever N is",
     nullptr,
     [](sweep_request& r, const std::string& v) { r.jobs = (int)read_count("--jobs", v); }},
    {"--jobs", "N", run_command,
     "N threads (1) integrate the search's next candidates at once (a\n"
     "paced one's, chauffeur's without --no-pause, one at a time); every\n"
     "line, picture and file is the same whatever N is",
     [](run_request& r, const std::string& v) {
         // More than 1024 threads are quietly cut to 1024 here, where the sweep's --jobs passes
         // its number on as read. The L makes both arguments long, as std::min requires.
         r.mode.threads = (int)std::min(read_count("--jobs", v), 1024L);
     },
     nullptr},
    {"--rank-timeout", "S", sweep_command,
     "under MPI, stops the sweep when a rank is silent for S seconds\n"
     "(10, or 5 times the longest silence seen if more)",
     nullptr,
     [](sweep_request& r, const std::string& v) {
         r.rank_timeout = read_double("--rank-timeout", v);
         // Written as a negated condition so that "nan", for which each comparison is false, is
         // refused too.
         if (!(r.rank_timeout > 0 && r.rank_timeout <= 1e6))
             throw usage_error("--rank-timeout is seconds above 0, at most 1000000, not " + v);
     }},
    {"--out", "FILE", sweep_command,
     "the CSV (standard output without); written as FILE.partial and\n"
     "renamed when whole",
     nullptr, [](sweep_request& r, const std::string& v) { r.out = file_name("--out", v); }},
    {"--resume", nullptr, sweep_command,
     "continues FILE.partial of a sweep that was stopped (one that holds\n"
     "no row yet starts it)",
     nullptr, [](sweep_request& r, const std::string&) { r.resume = true; }},
    {"--restart", nullptr, sweep_command,
     "starts over, throwing FILE.partial away (without it or --resume, an\n"
     "existing FILE.partial is refused)",
     nullptr, [](sweep_request& r, const std::string&) { r.restart = true; }},
    {"--plot", "FILE.svg", sweep_command,
     "one varied setting: both final costs against it; two: a map", nullptr,
     [](sweep_request& r, const std::string& v) {
         r.plot = file_name("--plot", v);
         // The length is tested first, since size() - 4 would wrap round for a shorter name. The
         // ending must be in small letters.
         if (r.plot.size() < 4 || r.plot.compare(r.plot.size() - 4, 4, ".svg") != 0)
             throw usage_error("--plot draws SVG: its file's name ends in .svg, not '" + v + "'");
     }},
    {"--plot-value", "V", sweep_command,
     "what the plot draws: " + either_of(plot_values) +
         "\n(over one setting both costs, over two sl1)",
     nullptr,
     [](sweep_request& r, const std::string& v) {
         if (std::find(plot_values.begin(), plot_values.end(), v) == plot_values.end())
             throw usage_error("--plot-value is " + either_of(plot_values) + ", not '" + v + "'" +
                               suggestion(v, plot_values));
         r.plot_value = v;
     }},
    {"--at", "COSTATES", check_command | solve_command,
     "the point to judge, px1,py1,pa1,px2,py2[,pa2] as --start takes\n"
     "them, with no search first (the search's end without)",
     nullptr, nullptr, nullptr, read_at},
    {"--tol", "T", check_command | solve_command,
     "a player's gain alone above T of its cost is a gain (0.00001)", nullptr, nullptr, nullptr,
     [](judge_request& r, const std::string& v) {
         r.tol = read_float("--tol", v);
         // Refuses nan and infinity, and also a text so small that it becomes 0 as a float.
         if (!(r.tol > 0 && std::isfinite(r.tol)))
             throw usage_error("--tol is a finite number above 0, not " + v);
     }},
    {"--leader", "WHO", solve_command,
     "pursuer or evader: the leader's costates that lower its cost\n"
     "most against the other's best answers (without: answers in turn)",
     nullptr, nullptr, nullptr,
     [](judge_request& r, const std::string& v) {
         // Only the two words get past this, so the choice below can take whatever is not
         // "pursuer" for the evader.
         if (v != "pursuer" && v != "evader")
             throw usage_error("--leader is pursuer or evader, not '" + v + "'" +
                               suggestion(v, {"pursuer", "evader"}));
         // The flag is needed because leader has a default of its own, and so cannot show by
         // itself whether --leader was given.
         r.has_leader = true;
         r.leader = v == "pursuer" ? player::pursuer : player::evader;
     }},
    {"--rounds", "N", solve_command, "at most N rounds of answers in turn (20)", nullptr, nullptr,
     nullptr,
     [](judge_request& r, const std::string& v) { r.rounds = (int)read_count("--rounds", v); }},
};

// The request's type picks the overload, and so the pointer of the table that is called. This lets
// read_request be one template for all the commands; check and solve share a type and so share
// judge.
void apply(const option& o, run_request& r, const std::string& value) { o.run(r, value); }
void apply(const option& o, sweep_request& r, const std::string& value) { o.sweep(r, value); }
void apply(const option& o, judge_request& r, const std::string& value) { o.judge(r, value); }

// Takes a single command, not a mask of several.
const char* command_name(command c) {
    return c == run_command     ? "run"
           : c == sweep_command ? "sweep"
           : c == check_command ? "check"
                                : "solve";
}

// The setting that the option of that name sets, or nullptr.
const user_setting* setting_named(const std::string& name) {
    // The pointer returned is into the table itself, so the loop must go by reference; a copy
    // would be gone on return.
    for (const user_setting& us : user_settings)
        if (name == std::string("--") + us.name) return &us;
    return nullptr;
}

// The option of that name that command c takes beside the settings, or nullptr.
const option* option_named(command c, const std::string& name) {
    // The command's bit is tested with the name, so that --jobs finds the entry meant for run or
    // the one meant for sweep.
    for (const option& o : options)
        if ((o.commands & c) && name == o.name) return &o;
    return nullptr;
}

// Does not return, which read_request relies on: after this call it uses the option found without
// testing it again.
[[noreturn]] void unknown_option(command c, const std::string& word) {
    std::string name = command_name(c);
    // rfind from position 0 asks only whether the word begins with "-". A word that does not is
    // taken for a second program, not for a misspelt option.
    if (word.rfind("-", 0) != 0)
        throw usage_error("pursuit " + name + " takes one program, not also '" + word + "'");
    std::vector<std::string> known;
    for (const user_setting& us : user_settings) known.push_back(std::string("--") + us.name);
    // Only options that c takes are offered, so a suggestion is never one that this command would
    // refuse.
    for (const option& o : options)
        if (o.commands & c) known.push_back(o.name);
    throw usage_error("unknown option " + word + " of pursuit " + name + suggestion(word, known));
}

// One line of the usage (or more): the option and its value's name, then
// its help from the help column.
std::string help_lines(const std::string& option, const char* value, const std::string& help) {
    std::string head = "  " + option + (value ? std::string(" ") + value : "");
    // A head too long for its column has its help on the lines below.
    head += head.size() < help_column ? std::string(help_column - head.size(), ' ')
                                      : "\n" + std::string(help_column, ' ');
    std::string text = head;
    for (char ch : help) {
        text += ch;
        if (ch == '\n') text += std::string(help_column, ' ');
    }
    return text + '\n';
}

// The arguments as options: "--name value" or "--name=value", in order.
template <class request>
request read_request(command c, const std::vector<std::string>& args) {
    std::string name = command_name(c);
    // The program has to come before the options, because each setting is checked against it and
    // stored in it as soon as it is read.
    if (args.empty() || args[0].rfind("-", 0) == 0)
        throw usage_error("pursuit " + name + " needs a program: " + either_of(program_names));
    request r;
    r.name = args[0];
    // Copies the named program, so the user's settings change this request's copy and leave the
    // program's defaults as they are.
    r.prog = program_named(args[0]);
    bool start_given = false;
    // at is moved inside the loop, by one for a word that stands alone and by two for an option
    // whose value is the next argument.
    for (size_t at = 1; at < args.size();) {
        std::string word = args[at++], value;
        size_t eq = word.find('=');
        // Only the first "=" divides the word, so "--vary=NAME=0:1:5" is --vary with the value
        // "NAME=0:1:5".
        bool has_value = word.rfind("--", 0) == 0 && eq != std::string::npos;
        if (has_value) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
        }
        const user_setting* us = setting_named(word);
        const option* o = us ? nullptr : option_named(c, word);
        if (!us && !o) unknown_option(c, word);
        // When us is null, o is not, by the test above; when us is set, o is null and must not be
        // read, which the order of the || ensures.
        bool takes_value = us || o->value;
        if (!takes_value && has_value) throw usage_error(word + " takes no value");
        if (takes_value && !has_value) {
            if (at >= args.size()) throw usage_error(word + " needs a value");
            // The next argument is taken whatever it begins with, so that a negative number can be
            // a value.
            value = args[at++];
        }
        start_given = start_given || (us && std::strcmp(us->name, "start") == 0);
        if (us)
            read_setting(r.prog, *us, value);
        else if (o->any)
            o->any(r, value);
        else
            apply(*o, r, value);
    }
    // Tested after the loop, so --start-turned and --start may come in either order.
    if (r.prog.start_turned && !start_given)
        throw usage_error("--start-turned needs --start, the costates it says are turned");
    return r;
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    // A word of 8 letters starts at 5, and as a candidate must be strictly below that, up to 4
    // changes are allowed: "chaufeur" is 1 from "chauffeur". For an empty word the limit is 1,
    // which no word with letters in it meets.
    size_t best_distance = word.size() / 2 + 1;  // farther than this is no suggestion
    for (const std::string& k : known) {
        // Levenshtein's distance, one row at a time.
        std::vector<size_t> row(k.size() + 1);
        // Turning the empty beginning of word into the first j letters of k takes j insertions.
        for (size_t j = 0; j <= k.size(); j++) row[j] = j;
        for (size_t i = 1; i <= word.size(); i++) {
            // diagonal keeps the value up and to the left, which the single row has already
            // overwritten by the time it is needed.
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= k.size(); j++) {
                size_t up = row[j];
                size_t change = diagonal + (word[i - 1] == k[j - 1] ? 0 : 1);
                // Until it is assigned, row[j] is still the row above, while row[j - 1] already
                // belongs to this one. The three choices drop a letter of word, add one of k, or
                // change one into the other, which is free where they are equal.
                row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), change);
                diagonal = up;
            }
        }
        // Being strict, this keeps the first of several equally near words, so the order of known
        // decides between them.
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

// Returns a reference to the program itself, which callers copy before changing it. The names here
// must agree with program_names, from which the suggestions and the usage errors are made.
const program& program_named(const std::string& name) {
    if (name == "chauffeur") return chauffeur_program;
    if (name == "gridsweep") return gridsweep_program;
    if (name == "planesweep") return planesweep_program;
    throw usage_error("no program named '" + name + "'" + suggestion(name, program_names));
}

std::vector<std::string> split_at_commas(const std::string& text) {
    // Starts with one empty part, so there is always one part more than there are commas: "" gives
    // one empty part and "1," gives "1" and "". Where numbers are read, wholly then refuses the
    // empty ones.
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == ',')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

std::string either_of(const std::vector<std::string>& words) {
    // The list must hold at least one word, since both end() - 1 and back() need a last one.
    std::vector<std::string> most(words.begin(), words.end() - 1);
    return most.empty() ? words.back() : joined(most, ", ") + " or " + words.back();
}

float read_capture(const std::string& text) {
    float r = read_float("--capture", text);
    // Refuses nan through the negated comparison, and a text too small for a float, which is read
    // as 0.
    if (!(r > 0 && std::isfinite(r)))
        throw usage_error("--capture is a distance above 0, finite, not " + text);
    return r;
}

std::string options_help(unsigned c) {
    std::string text;
    // Only the whole mask stands for the settings. With any other, the options whose mask shares a
    // bit with c are shown.
    if (c == every_command) {
        for (const user_setting& us : user_settings)
            text += help_lines(std::string("--") + us.name, us.value, setting_help(us));
        return text;
    }
    for (const option& o : options)
        if (o.commands & c) text += help_lines(o.name, o.value, o.help);
    return text;
}

// The type and the command given to read_request must belong together here and in the three
// functions below: the command chooses which options are found, the type which of their functions
// is called.
run_request read_run_request(const std::vector<std::string>& args) {
    return read_request<run_request>(run_command, args);
}

sweep_request read_sweep_request(const std::vector<std::string>& args) {
    return read_request<sweep_request>(sweep_command, args);
}

judge_request read_check_request(const std::vector<std::string>& args) {
    return read_request<judge_request>(check_command, args);
}

judge_request read_solve_request(const std::vector<std::string>& args) {
    return read_request<judge_request>(solve_command, args);
}
