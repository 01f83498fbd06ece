// The tables of pursuit's files against their writers: every row each writer
// makes has a field a column, each what its column says it holds; a writer
// out of step with its table is refused; a field read back is judged by its
// column's kind; the plot's values are columns of the sweep's table.
#include <gtest/gtest.h>

#include <cstring>

#include <stdexcept>
#include <string>
#include <vector>

#include "programs/settings.h"
#include "pursuit/csv.h"
#include "pursuit/sweep.h"
#include "pursuit/sweep_points.h"

namespace {

struct named_program {
    const char* name;
    const program& prog;
};
const named_program programs[] = {{"chauffeur", chauffeur_program},
                                  {"gridsweep", gridsweep_program},
                                  {"planesweep", planesweep_program}};

// Each field of line fits its column of t, as the resume check reads it.
void expect_fits(const table& t, const std::string& line, const search_setup& setup,
                 const std::string& what) {
    std::vector<std::string> f = split_at_commas(line);
    ASSERT_EQ(f.size(), t.size()) << what << ": " << line;
    for (size_t i = 0; i < f.size(); i++)
        EXPECT_TRUE(csv_field_fits(t[i], f[i], setup))
            << what << ", column " << t[i].name << ": \"" << f[i] << "\"";
}

// A sweep of p over two points, with --check, --continue and --capture as
// asked: its header and every row fit the table of those columns.
void expect_sweep_rows_fit(const named_program& p, bool check, bool continued, bool capture) {
    std::vector<std::string> args = {p.name, "--vary", "rho=0:1:2", "--nmax", "3"};
    if (check) args.push_back("--check");
    if (continued) args.push_back("--continue");
    if (capture) args.insert(args.end(), {"--capture", "2.5"});
    sweep_request r = read_sweep(args);
    const table& t = sweep_table(check, continued, capture);
    EXPECT_EQ(sweep_header(r), header_line(t));
    long rows = 0;
    for (long first = 0; first < sweep_points(r); first += line_points(r))
        sweep_line(r, first, nullptr, [&](long i, const std::string& ended) {
            std::string row = ended.substr(0, ended.size() - std::strlen(row_end));
            program point = sweep_point(r, i);
            expect_fits(t, row, point.setup, std::string(p.name) + " sweep");
            EXPECT_EQ(row.compare(0, row_inputs(r, point).size(), row_inputs(r, point)), 0) << row;
            EXPECT_TRUE(whole_row(r, point, row)) << row;
            rows++;
            return true;
        });
    EXPECT_EQ(rows, sweep_points(r));
}

}  // namespace

TEST(Columns, EachWritersRowsFitTheirTable) {
    for (const named_program& p : programs) {
        search_options options = unseen_search;
        options.keep_history = true;
        program prog = p.prog;
        prog.nmax = 5;
        search found = full_speed_search(prog, options);
        std::vector<row_cells> paths = paths_rows(prog, found), history = history_rows(found);
        ASSERT_FALSE(paths.empty());
        ASSERT_EQ(history.size(), found.history.size());
        for (const row_cells& row : paths)
            expect_fits(paths_table, csv_row(paths_table, row, prog.setup), prog.setup,
                        std::string(p.name) + " paths");
        for (const row_cells& row : history)
            expect_fits(history_table, csv_row(history_table, row, prog.setup), prog.setup,
                        std::string(p.name) + " history");

        for (bool continued : {false, true})
            for (bool capture : {false, true}) expect_sweep_rows_fit(p, false, continued, capture);
    }
}

// The same with --check, whose gains cost a second a point: a set with pa2
// and one without, a cold sweep with captured and a continued one with
// started. Not run under an emulator, where the table's logic is no other.
TEST(Columns, CheckedSweepRowsFitTheirTable) {
    for (const named_program& p : {programs[1], programs[2]}) {
        expect_sweep_rows_fit(p, true, false, true);
        expect_sweep_rows_fit(p, true, true, false);
    }
}

TEST(Columns, ARowOutOfStepWithItsTableIsRefused) {
    const search_setup& setup = gridsweep_program.setup;
    row_cells whole(history_table.size(), cell(1.5));
    ASSERT_NO_THROW(csv_row(history_table, whole, setup));
    row_cells short_row(whole.begin(), whole.end() - 1), long_row = whole, word_in_number = whole,
                                                         number_in_word = {1.0, 2.0};
    long_row.push_back(cell(2.0));
    word_in_number[1] = cell("step");
    const struct {
        const char* what;
        const table& t;
        const row_cells& cells;
    } cases[] = {
        {"a cell short", history_table, short_row},
        {"a cell over", history_table, long_row},
        {"a word in a float's column", history_table, word_in_number},
        {"a number in a word's column", sweep_table(false), number_in_word},
    };
    for (const auto& c : cases)
        EXPECT_THROW(csv_row(c.t, c.cells, setup), std::logic_error) << c.what;
    EXPECT_THROW(csv_fields(history_table, long_row, setup), std::logic_error);
}

TEST(Columns, AFieldFitsItsColumnOnlyAsItIsWritten) {
    const table& t = sweep_table(true, true, true);
    auto at = [&](const char* name) { return t[(size_t)column_index(t, name)]; };
    const search_setup &five = planesweep_program.setup, &six = gridsweep_program.setup;
    const struct {
        column c;
        const search_setup& setup;
        std::string text;
        bool fits;
    } cases[] = {
        {at("iterations"), six, "12", true},
        {at("iterations"), six, "1.5", false},
        {at("iterations"), six, "", false},
        {at("iterations"), six, "-1", false},
        {at("evaluations"), six, std::string(19, '9'), false},
        {at("stopped"), six, "step", true},
        {at("stopped"), six, "iterations", true},
        {at("stopped"), six, "stalled", false},
        {at("stopped"), six, "step iterations", false},
        {at("stopped"), six, "", false},
        {at("stopped"), six, "not-finite", true},
        {at("stopped"), six, "not finite", false},
        {at("min_distance"), six, "nan", true},
        {at("t_min_distance"), six, "", false},
        {at("y2_end"), five, "-1.5", true},
        {at("captured"), six, "1", true},
        {at("captured"), six, "yes", false},
        {at("sl1"), six, "0.1", true},
        {at("sl1"), six, "0.10", false},
        {at("sl1"), six, "1e0", false},
        {at("sl1"), six, "-3", true},
        {at("sl1"), six, "", false},
        {at("gain2"), six, "nan", true},
        {at("pa2"), six, "0", true},
        {at("pa2"), six, "", false},
        {at("pa2"), five, "", true},
        {at("pa2"), five, "0", false},
        {at("py2"), five, "0", true},
        {at("start_pa2"), five, "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csv_field_fits(c.c, c.text, c.setup), c.fits)
            << c.c.name << " \"" << c.text << "\" with " << costate_count(c.setup) << " costates";
}

TEST(Columns, EachValueAPlotDrawsIsAColumnOfTheSweep) {
    for (bool check : {false, true})
        for (bool capture : {false, true})
            for (const std::string& v : plot_values)
                EXPECT_GE(column_index(sweep_table(check, false, capture), v), 0) << v;
}
