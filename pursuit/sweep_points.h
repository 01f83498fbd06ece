// A sweep's grid: its points, the search of each, and the CSV row that says
// what the point was and what its search found.
#pragma once

#include <functional>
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

// The points of a line: those that differ only in the last varied setting,
// which a continued sweep searches in order; a cold sweep's line is a point.
long line_points(const sweep_request& r);

// Whether point i starts where point i - 1 ended (a continued sweep's point
// after the first of its line).
bool starts_from_previous(const sweep_request& r, long i);

// The CSV row of point i (without its line end), from the search it ran:
// from previous, the costates point i - 1 ended at, where it starts from
// them (taken as they are, already turned), else from the settings' start.
// The costates it ended at go to ended, where given (max_costates of them).
std::string sweep_row(const sweep_request& r, long i, const float* previous = nullptr,
                      float* ended = nullptr);

// Searches the points from first to the end of its line (a cold sweep's:
// first alone) in order, each continued from the one before where r asks;
// first from previous where it starts from point first - 1 (a line a
// resumed sweep cut). Hands each row, with its line end, to take with its
// index; take's false stops it.
void sweep_line(const sweep_request& r, long first, const float* previous,
                const std::function<bool(long i, const std::string& row)>& take);

// The costates px1 ... pa2 that the row of point i ended at, exactly (each
// is written as the shortest decimal that reads back to it); one the set
// does not hold is the point's start's.
void row_costates(const sweep_request& r, long i, const std::string& row, float* p);

// Whether the players came within radius of each other: min_distance <= radius.
bool captured(const chase_end& end, float radius);

// The row's first fields, what point p of r is, each followed by a comma:
// a row of the point begins with them.
std::string row_inputs(const sweep_request& r, const program& p);

// The started field of point i's row: "previous" where it starts where
// point i - 1 ended, "turned" from the settings' start taken as turned
// (--start-turned), else "start"; nullptr where r's rows have no started.
const char* started_word(const sweep_request& r, long i);

// Whether a row of point p has the fields of a row of results, each what
// this program writes there: a started word (where r's rows have it), a
// count, why it stopped, a float (empty for a costate the set does not hold).
bool whole_row(const sweep_request& r, const program& p, const std::string& row);

// Whether a whole row's captured is what r's --capture makes of its
// min_distance (always, without --capture): the radius is in no field, so a
// row of another radius shows only here.
bool captured_at_radius(const sweep_request& r, const std::string& row);

// What r's plot draws of a row: both costs, or the value asked for (then
// *second is left as it is).
void row_plotted(const sweep_request& r, const std::string& row, float* first, float* second);
