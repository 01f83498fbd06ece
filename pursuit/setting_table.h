// The settings a user gives a program, written once: each one's name (on the
// command line, in Python and on the page), the kind of value it takes, the
// numbers it sets and where they live in a program, their checks and its
// help. The command line, the Python module and the page's generated data
// all read this table.
#pragma once

#include <string>
#include <vector>

#include "programs/program.h"

// The numbers a user may set, each by its name: the search's, the start
// costates in the costate set's order, then the game's. A sweep varies any
// of them; this is the order its help lists them in.
enum class setting {
    rho,
    tmax,
    dpmin,
    px1,
    py1,
    pa1,
    px2,
    py2,
    pa2,
    nmax,
    x1,
    y1,
    theta,
    x2,
    y2,
    v1,
    v2,
    turn
};
const int setting_count = (int)setting::turn + 1;

// What a setting's value is: one float, a whole count (an int), or a list of
// floats between commas.
enum class setting_kind { number, count, list };

// One setting as the user names it: --NAME VALUE.
struct user_setting {
    const char* name;   // --NAME, Python's keyword, the page's address
    const char* value;  // its value's name in the usage: a list's names its items
    setting_kind kind;
    std::vector<setting> numbers;  // the number it sets, or its list's items in order
    const char* item;              // what a list calls one item ("costate", "number")
    const char* help;              // "{}" stands for its value, as every program holds it
};

// The settings in the order the usage shows them: the search's, then the game's.
extern const std::vector<user_setting> user_settings;

// The most tmax may be: 100,000 integration steps.
const float max_tmax = 1000;

const char* setting_name(setting s);
// Every number's name, in the order of setting.
std::vector<std::string> setting_names();
// Whether s is a count (nmax): a whole number, an int in a program.
bool is_count(setting s);
// Whether prog holds s: every number but a costate its set lacks (pa2 of
// planesweep's).
bool is_held(const program& prog, setting s);

// Sets number s of prog to v (for nmax, a whole number).
void set_setting(program& prog, setting s, double v);
double setting_value(const program& prog, setting s);

// Refuses, with what names it, a value of s the search cannot take: rho and
// the game's numbers not finite, a negative speed or turn rate, a tmax not
// above 0 or above max_tmax, a dpmin that is NaN or negative, an nmax that is
// not a whole number from 1.
void check_value(const std::string& what, setting s, double v);

// The text of us in prog: its numbers' shortest decimals between commas (of
// a list, the items prog holds), as the command line takes it.
std::string setting_text(const program& prog, const user_setting& us);
// us's help, with the value every program holds, or "the program's" where
// they differ.
std::string setting_help(const user_setting& us);
