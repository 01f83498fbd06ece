// The settings table (setting_table.h): each number's name, place in a
// program and check, and each setting the user names with its help.
#include "pursuit/setting_table.h"

#include <cmath>

#include "programs/settings.h"
#include "pursuit/csv.h"
#include "pursuit/usage_error.h"

namespace {

// What a number must be for the search to take it.
enum class rule { any, finite, horizon, least_step, count, speed, turn_rate };

// One number: its name, its rule, and where it lives in a program: a field
// of the program, or of its game, or a start costate; nmax, the one count,
// is the program's int.
struct number {
    // Read by in_place alone: the row's own setting is held against its index when this compiles.
    setting what;
    const char* name;
    rule check;
    // At most one of own, game and costate says where the number lives. A row with none of them is
    // nmax, which the accessors reach by falling through to their last branch.
    float program::*own;
    float scenario::*game;
    int costate;  // its place in the start costates, or -1
};

// The bare px1 to pa2 in the last column are the costate set's indices, not the scoped setting
// names in the first. A new setting needs its row here at the same place as in the enum.
constexpr number numbers[setting_count] = {
    {setting::rho, "rho", rule::finite, nullptr, &scenario::rho, -1},
    {setting::tmax, "tmax", rule::horizon, &program::tmax, nullptr, -1},
    {setting::dpmin, "dpmin", rule::least_step, &program::dpmin, nullptr, -1},
    {setting::px1, "px1", rule::any, nullptr, nullptr, px1},
    {setting::py1, "py1", rule::any, nullptr, nullptr, py1},
    {setting::pa1, "pa1", rule::any, nullptr, nullptr, pa1},
    {setting::px2, "px2", rule::any, nullptr, nullptr, px2},
    {setting::py2, "py2", rule::any, nullptr, nullptr, py2},
    {setting::pa2, "pa2", rule::any, nullptr, nullptr, pa2},
    {setting::nmax, "nmax", rule::count, nullptr, nullptr, -1},
    {setting::x1, "x1", rule::finite, nullptr, &scenario::x1, -1},
    {setting::y1, "y1", rule::finite, nullptr, &scenario::y1, -1},
    {setting::theta, "theta", rule::finite, nullptr, &scenario::theta, -1},
    {setting::x2, "x2", rule::finite, nullptr, &scenario::x2, -1},
    {setting::y2, "y2", rule::finite, nullptr, &scenario::y2, -1},
    {setting::v1, "v1", rule::speed, nullptr, &scenario::v1, -1},
    {setting::v2, "v2", rule::speed, nullptr, &scenario::v2, -1},
    {setting::turn, "turn", rule::turn_rate, nullptr, &scenario::turn, -1},
};

// Each number stands at its setting's place, so that number_of is an index.
constexpr bool in_place() {
    // A row left out is caught too: the array's tail is then zero-filled, and a zero what is
    // setting::rho, which matches index 0 alone.
    for (int i = 0; i < setting_count; i++)
        if (numbers[i].what != (setting)i) return false;
    return true;
}
static_assert(in_place(), "the numbers stand in the order of setting");

const number& number_of(setting s) { return numbers[(int)s]; }

// The values of the numbers which in prog, between commas.
std::string numbers_text(const program& prog, const std::vector<setting>& which) {
    std::string text;
    for (setting s : which) {
        // A count is printed as an int. Any other value goes back to float first, so that its text
        // is the float's decimals and not the longer ones of the double it was widened to.
        double v = setting_value(prog, s);
        text += (text.empty() ? "" : ",") +
                (is_count(s) ? std::to_string((int)v) : csv_number((float)v));
    }
    return text;
}

}  // namespace

// clang-format off
const std::vector<user_setting> user_settings = {
    {"rho", "R", setting_kind::number, {setting::rho}, "",
     "the scenario's orientation in radians ({})"},
    {"start", "P", setting_kind::list,
     {setting::px1, setting::py1, setting::pa1, setting::px2, setting::py2, setting::pa2}, "costate",
     "the start costates px1,py1,pa1,px2,py2[,pa2], before the rotation\n"
     "by rho ({}; planesweep takes five)"},
    {"tmax", "T", setting_kind::number, {setting::tmax}, "",
     "the horizon ({}; at most 1000)"},
    {"dpmin", "D", setting_kind::number, {setting::dpmin}, "",
     "the search ends once its step falls below D ({})"},
    {"nmax", "N", setting_kind::count, {setting::nmax}, "",
     "at most N iterations, N at least 1 ({})"},
    {"pursuer", "X1,Y1,THETA", setting_kind::list, {setting::x1, setting::y1, setting::theta}, "number",
     "the pursuer's start and heading, before the rotation by rho ({})"},
    {"evader", "X2,Y2", setting_kind::list, {setting::x2, setting::y2}, "number",
     "the evader's start, before the rotation by rho ({})"},
    {"v1", "V", setting_kind::number, {setting::v1}, "",
     "the pursuer's speed ({})"},
    {"v2", "V", setting_kind::number, {setting::v2}, "",
     "the evader's speed ({})"},
    {"turn", "B", setting_kind::number, {setting::turn}, "",
     "the pursuer's turn rate: its heading turns at B times u ({})"},
};
// clang-format on

const char* setting_name(setting s) { return number_of(s).name; }

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    for (int i = 0; i < setting_count; i++) names.push_back(setting_name((setting)i));
    return names;
}

bool is_count(setting s) { return number_of(s).check == rule::count; }

// A number that is no costate has costate -1, below any count, and so is held. pa2, the sixth
// costate, has index 5: a set of five fails 5 < 5, a set of six passes.
bool is_held(const program& prog, setting s) {
    return number_of(s).costate < costate_count(prog.setup);
}

// Stores v without checking it; check_value is the separate step that refuses bad values. All but
// nmax are narrowed to float, so a value may read back changed: 0.1 comes back as about
// 0.1000000015.
void set_setting(program& prog, setting s, double v) {
    const number& n = number_of(s);
    if (n.own)
        prog.*n.own = (float)v;
    else if (n.game)
        prog.game.*n.game = (float)v;
    else if (n.costate >= 0)
        prog.start[(size_t)n.costate] = (float)v;
    else
        prog.nmax = (int)v;
}

// Tests the places in the same order as set_setting, so that both reach the same field. Widening a
// float or an int to double loses nothing.
double setting_value(const program& prog, setting s) {
    const number& n = number_of(s);
    if (n.own) return prog.*n.own;
    if (n.game) return prog.game.*n.game;
    if (n.costate >= 0) return prog.start[(size_t)n.costate];
    return prog.nmax;
}

// The tests under a negation, such as !(v > 0), are written so for NaN: a comparison with NaN is
// false, so the negated one refuses it where v <= 0 would let it through.
void check_value(const std::string& what, setting s, double v) {
    std::string shown = csv_number((float)v);
    switch (number_of(s).check) {
        // Start costates are taken as they come, NaN and infinities included.
        case rule::any:
            return;
        case rule::horizon:
            // Infinity is refused here as too large. NaN passes this test and is stopped by the
            // next one.
            if (v > max_tmax)
                throw usage_error("tmax above " + csv_number(max_tmax) + " is refused");
            if (!(v > 0)) throw usage_error("tmax must be above 0 (the horizon), not " + shown);
            return;
        case rule::least_step:  // 0 is taken: the search then runs to nmax
            if (!(v >= 0)) throw usage_error(what + " must be at least 0, not " + shown);
            return;
        case rule::count:
            // 2.5 fails because its floor is 2, 0 fails the lower bound, and NaN fails both
            // comparisons.
            if (!(v >= 1 && v == std::floor(v)))
                throw usage_error(what + " must be a whole number, at least 1, not " + shown);
            return;
        case rule::finite:
        case rule::speed:
        case rule::turn_rate:
            // The three rules share this test; the sign matters to speeds and turn rates alone,
            // for which 0 is accepted. A heading or a coordinate may be negative.
            if (!std::isfinite(v))
                throw usage_error(what + " must be a finite number, not " + shown);
            if (number_of(s).check != rule::finite && v < 0)
                throw usage_error(what + " must not be negative (" + setting_name(s) + " is a " +
                                  (number_of(s).check == rule::speed ? "speed" : "turn rate") +
                                  ")");
            return;
    }
}

// Leaves out what the program lacks, so that the text can be given back as a setting: start has
// five items for planesweep, without pa2.
std::string setting_text(const program& prog, const user_setting& us) {
    std::vector<setting> held;
    for (setting s : us.numbers)
        if (is_held(prog, s)) held.push_back(s);
    return numbers_text(prog, held);
}

std::string setting_help(const user_setting& us) {
    // Compares texts, not numbers: the chauffeur's text stands unless another program's differs.
    // Once value is "the program's", no list of numbers can equal it, so a later program cannot
    // undo the change.
    std::string value = numbers_text(chauffeur_program, us.numbers);
    for (const program* p : {&gridsweep_program, &planesweep_program})
        if (numbers_text(*p, us.numbers) != value) value = "the program's";
    std::string help = us.help;
    // Each help text in user_settings must contain "{}": without it find gives npos and replace
    // throws std::out_of_range. The first one alone is replaced.
    return help.replace(help.find("{}"), 2, value);
}
