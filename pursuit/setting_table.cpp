// The settings table (setting_table.h): each number's name, place in a
// program and check, and each setting the user names with its help.
#include "pursuit/setting_table.h"

#include <cmath>

#include "programs/settings.h"
#include "pursuit/command_line.h"
#include "pursuit/csv.h"

namespace {

// What a number must be for the search to take it.
enum class rule { any, finite, horizon, least_step, count, speed, turn_rate };

// One number: its name, where it lives in a program (a field of the program,
// of its game, or else a start costate or nmax), its rule.
struct number {
    const char* name;
    float program::*own;
    float scenario::*game;
    rule check;
};

const number numbers[setting_count] = {
    {"rho", nullptr, &scenario::rho, rule::finite},
    {"tmax", &program::tmax, nullptr, rule::horizon},
    {"dpmin", &program::dpmin, nullptr, rule::least_step},
    {"px1", nullptr, nullptr, rule::any},
    {"py1", nullptr, nullptr, rule::any},
    {"pa1", nullptr, nullptr, rule::any},
    {"px2", nullptr, nullptr, rule::any},
    {"py2", nullptr, nullptr, rule::any},
    {"pa2", nullptr, nullptr, rule::any},
    {"nmax", nullptr, nullptr, rule::count},
    {"x1", nullptr, &scenario::x1, rule::finite},
    {"y1", nullptr, &scenario::y1, rule::finite},
    {"theta", nullptr, &scenario::theta, rule::finite},
    {"x2", nullptr, &scenario::x2, rule::finite},
    {"y2", nullptr, &scenario::y2, rule::finite},
    {"v1", nullptr, &scenario::v1, rule::speed},
    {"v2", nullptr, &scenario::v2, rule::speed},
    {"turn", nullptr, &scenario::turn, rule::turn_rate},
};

const number& number_of(setting s) { return numbers[(int)s]; }

// The start costates stand in the costate set's order from px1.
size_t costate_of(setting s) { return (size_t)((int)s - (int)setting::px1); }

// The values of numbers in prog, between commas.
std::string numbers_text(const program& prog, const std::vector<setting>& numbers) {
    std::string text;
    for (setting s : numbers) {
        double v = setting_value(prog, s);
        text += (text.empty() ? "" : ",") +
                (is_count(s) ? std::to_string((int)v) : csv_number((float)v));
    }
    return text;
}

}  // namespace

const std::vector<user_setting> user_settings = {
    {"rho", "R", setting_kind::number, setting::rho, 1, "",
     "the scenario's orientation in radians ({})"},
    {"start", "P", setting_kind::list, setting::px1, 6, "costate",
     "the start costates px1,py1,pa1,px2,py2[,pa2], before the rotation\n"
     "by rho ({}; planesweep takes five)"},
    {"tmax", "T", setting_kind::number, setting::tmax, 1, "", "the horizon ({}; at most 1000)"},
    {"dpmin", "D", setting_kind::number, setting::dpmin, 1, "",
     "the search ends once its step falls below D ({})"},
    {"nmax", "N", setting_kind::count, setting::nmax, 1, "",
     "at most N iterations, N at least 1 ({})"},
    {"pursuer", "X1,Y1,THETA", setting_kind::list, setting::x1, 3, "number",
     "the pursuer's start and heading, before the rotation by rho ({})"},
    {"evader", "X2,Y2", setting_kind::list, setting::x2, 2, "number",
     "the evader's start, before the rotation by rho ({})"},
    {"v1", "V", setting_kind::number, setting::v1, 1, "", "the pursuer's speed ({})"},
    {"v2", "V", setting_kind::number, setting::v2, 1, "", "the evader's speed ({})"},
    {"turn", "B", setting_kind::number, setting::turn, 1, "",
     "the pursuer's turn rate: its heading turns at B times u ({})"},
};

std::vector<setting> items_of(const user_setting& us) {
    std::vector<setting> items;
    for (int i = 0; i < us.items; i++) items.push_back((setting)((int)us.first + i));
    return items;
}

const char* setting_name(setting s) { return number_of(s).name; }

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    for (const number& n : numbers) names.push_back(n.name);
    return names;
}

bool is_count(setting s) { return number_of(s).check == rule::count; }

bool holds(const program& prog, setting s) { return s != setting::pa2 || prog.setup.has_pa2; }

void set_setting(program& prog, setting s, double v) {
    const number& n = number_of(s);
    if (n.own)
        prog.*n.own = (float)v;
    else if (n.game)
        prog.game.*n.game = (float)v;
    else if (is_count(s))
        prog.nmax = (int)v;
    else
        prog.start[costate_of(s)] = (float)v;
}

double setting_value(const program& prog, setting s) {
    const number& n = number_of(s);
    if (n.own) return prog.*n.own;
    if (n.game) return prog.game.*n.game;
    if (is_count(s)) return prog.nmax;
    return prog.start[costate_of(s)];
}

void check_value(const std::string& what, setting s, double v) {
    std::string shown = csv_number((float)v);
    switch (number_of(s).check) {
        case rule::any:
            return;
        case rule::horizon:
            if (v > max_tmax)
                throw usage_error("tmax above " + csv_number(max_tmax) + " is refused");
            if (!(v > 0)) throw usage_error("tmax must be above 0 (the horizon), not " + shown);
            return;
        case rule::least_step:  // 0 is taken: the search then runs to nmax
            if (!(v >= 0)) throw usage_error(what + " must be at least 0, not " + shown);
            return;
        case rule::count:
            if (!(v >= 1 && v == std::floor(v)))
                throw usage_error(what + " must be a whole number, at least 1, not " + shown);
            return;
        case rule::finite:
        case rule::speed:
        case rule::turn_rate:
            if (!std::isfinite(v))
                throw usage_error(what + " must be a finite number, not " + shown);
            if (number_of(s).check != rule::finite && v < 0)
                throw usage_error(what + " must not be negative (" + setting_name(s) + " is a " +
                                  (number_of(s).check == rule::speed ? "speed" : "turn rate") +
                                  ")");
            return;
    }
}

std::string setting_text(const program& prog, const user_setting& us) {
    std::vector<setting> held;
    for (setting s : items_of(us))
        if (holds(prog, s)) held.push_back(s);
    return numbers_text(prog, held);
}

std::string setting_help(const user_setting& us) {
    std::string value = numbers_text(chauffeur_program, items_of(us));
    for (const program* p : {&gridsweep_program, &planesweep_program})
        if (numbers_text(*p, items_of(us)) != value) value = "the program's";
    std::string help = us.help;
    return help.replace(help.find("{}"), 2, value);
}
