// Writes settings_data.js, the page's share of pursuit's settings table, on
// standard output: the programs' names, the settings' names, the items of
// those that are lists, the numbers a sweep varies and each program's own
// values, as the command line takes them. The build runs it (the web build under Node) so that the
// page, its panel, its sweeps and its worker name what pursuit reads.
#include <cstdio>
#include <string>
#include <vector>

#include "pursuit/command_line.h"

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string js_list(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& i : items) text += (text.empty() ? "" : ", ") + quoted(i);
    return "[" + text + "]";
}

std::vector<std::string> item_names(const user_setting& us) {
    std::vector<std::string> names;
    for (setting s : us.numbers) names.push_back(setting_name(s));
    return names;
}

}  // namespace

int main() {
    std::vector<std::string> names;
    std::string lists;
    for (const user_setting& us : user_settings) {
        names.push_back(us.name);
        if (us.kind == setting_kind::list)
            lists += std::string(lists.empty() ? "" : ",\n") + "  " + us.name + ": " +
                     js_list(item_names(us));
    }
    std::string own;
    for (const std::string& p : program_names) {
        std::string values;
        for (const user_setting& us : user_settings)
            values += std::string(values.empty() ? "" : ", ") + us.name + ": " +
                      quoted(setting_text(program_named(p), us));
        own += "  " + p + ": { " + values + " },\n";
    }
    std::string text =
        "// Made by the build from pursuit's settings table (web/settings_data.cpp).\n"
        "'use strict';\n"
        "// The programs a page runs, by their names.\n"
        "const programs = " +
        js_list(program_names) +
        ";\n"
        "// The settings a run takes, by their names in the address and on the\n"
        "// command line (pursuit run --NAME VALUE).\n"
        "const setting_names = " +
        js_list(names) +
        ";\n"
        "// The settings whose values are lists: each item's name, in order.\n"
        "const setting_lists = {\n" +
        lists +
        "\n};\n"
        "// The numbers a sweep varies, in pursuit sweep's order.\n"
        "const varied_names = " +
        js_list(setting_names()) +
        ";\n"
        "// Each program's own settings, as the panel shows them.\n"
        "const own_settings = {\n" +
        own + "};\n";
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
