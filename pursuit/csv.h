// The conventions of pursuit's CSV files: RFC 4180's line end, each float
// the shortest decimal that reads back to it, each count in whole digits, a
// costate the set does not hold an empty field; a row written from its
// cells against its table (columns.h), and a field checked the same way.
#pragma once

#include <string>

#include "pursuit/columns.h"

extern const char* const row_end;

// The shortest decimal that reads back to v ("0.1", "-3", "nan").
std::string csv_number(float v);

// The fields of cells, written as the first columns of t say, joined by
// commas (a row's beginning, or all of it). Throws std::logic_error when
// there are more cells than columns or a cell is not of its column's kind:
// a writer out of step with its table.
std::string csv_fields(const table& t, const row_cells& cells, const search_setup& setup);

// csv_fields of a whole row: std::logic_error too when a column has no cell.
std::string csv_row(const table& t, const row_cells& cells, const search_setup& setup);

// Whether text is what csv_fields writes in column c: whole digits for a
// count, one of its words, a float that reads back to the same text, an
// empty field for a costate the set does not hold.
bool csv_field_fits(const column& c, const std::string& text, const search_setup& setup);
