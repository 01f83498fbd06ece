// A sweep's grid: its points, the search of each, and the CSV row that says
// what the point was and what its search found.
#pragma once

#include <string>

#include "pursuit/command_line.h"
#include "pursuit/csv.h"

// The CSV's header line (without its line end): sweep_table's names.
std::string sweep_header(const sweep_request& r);
// The header of the files written before the rows said the point's game.
extern const char* const sweep_header_without_game;
// The header r's file had before the rows said how the chase ended.
std::string sweep_header_without_chase(const sweep_request& r);

// The points of the grid, and the program of point i (the last varied
// setting varies fastest).
long sweep_points(const sweep_request& r);
program sweep_point(const sweep_request& r, long i);

// Whether a search's costs are both finite numbers.
bool finite_costs(float sl1, float sl2);

// Why a search of p ended: "not-finite" when its final costs are not both
// finite, else "step" when its step fell below dpmin, else "iterations" (it
// passed the iteration limit, its step still at least dpmin).
const char* stop_reason(const program& p, const search& found);

// Whether the players came within radius of each other: min_distance <= radius.
bool captured(const chase_end& end, float radius);

// The CSV row of point i (without its line end), from the search it ran.
std::string sweep_row(const sweep_request& r, long i);

// The row's first fields, what point p of r is, each followed by a comma:
// a row of the point begins with them.
std::string row_inputs(const sweep_request& r, const program& p);

// Whether a row of point p has the fields of a row of results, each what
// this program writes there: a count, why it stopped, a float (empty for a
// costate the set does not hold).
bool whole_row(const sweep_request& r, const program& p, const std::string& row);

// Whether a whole row's captured is what r's --capture makes of its
// min_distance (always, without --capture): the radius is in no field, so a
// row of another radius shows only here.
bool captured_at_radius(const sweep_request& r, const std::string& row);

// What r's plot draws of a row: both costs, or the value asked for (then
// *second is left as it is).
void row_plotted(const sweep_request& r, const std::string& row, float* first, float* second);
