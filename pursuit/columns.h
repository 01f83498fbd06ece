// The columns of each CSV file pursuit writes, a table a file: a sweep's
// rows (two more with --check), a run's paths and its history. A column has
// the name its header gives it and the kind of its fields; a row is a cell a
// column, in the table's order. The writers, the resume check, the plot and
// the Python module take their columns from here, so that none of them
// counts fields of its own.
#pragma once

#include <string>
#include <vector>

#include "programs/program.h"

// What a column's fields hold: a whole count, a word, a float, or a float
// of the costate set, empty where the set does not hold that costate.
enum class field { count, word, number, costate };

struct column {
    const char* name;
    field kind;
    int costate = -1;             // a costate column's costate (px1 ... pa2)
    const char* words = nullptr;  // a word column's words, by spaces, where they are few
};

using table = std::vector<column>;

// A sweep's row: what the point is (its inputs, up to and with turn; then,
// with started, how its search started), then what its search found and how
// the chase of its final costates ended; with capture (--capture), captured;
// with check (--check), gain1 and gain2 at the end. Rows have started where
// a point may start otherwise than from the settings' start as it is
// (--continue, --start-turned); a sweep's rows without them are as they
// always were.
const table& sweep_table(bool check, bool started = false, bool capture = false);
// How the chase of a search's final costates ended (chase_end), in a sweep's
// row and in Python's result: the least distance between the players and its
// time, and where each ended.
extern const table chase_table;
// pursuit run --paths: a row a step of the final costates' integration.
extern const table paths_table;
// pursuit run --history: a row a line of the search (its start, each
// iteration, its end).
extern const table history_table;

// The kind's name, as the Python module gives it: "count", "word",
// "number" or "costate".
const char* field_name(field kind);

// Whether a search with setup has a value for column c: every column but a
// costate the set does not hold.
bool is_held(const column& c, const search_setup& setup);

// The header line: the names joined by commas (without the line end).
std::string header_line(const table& t);

// The place of the column named name in t; -1 when there is none.
int column_index(const table& t, const std::string& name);

// A row's value in one column: a number (a count or a float, each exact in
// a double) or a word, which must outlive the row (a row is written at once;
// a sweep writes millions of them, so a cell makes no copy).
struct cell {
    double number = 0;
    const char* word = nullptr;
    cell(double v) : number(v) {}
    cell(const char* w) : word(w) {}
};
using row_cells = std::vector<cell>;

// A run's paths (paths_table) and history (history_table), a row_cells a row.
std::vector<row_cells> paths_rows(const program& prog, const search& found);
// How the chase of the search's final costates ended, as its paths show it,
// and its cells (chase_table).
chase_end final_chase(const program& prog, const search& found);
row_cells chase_cells(const chase_end& end);
std::vector<row_cells> history_rows(const search& found);
