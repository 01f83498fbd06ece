// The conventions of pursuit's CSV files: RFC 4180's line end, each float
// the shortest decimal that reads back to it, a costate the set does not
// hold an empty field.
#pragma once

#include <string>

#include "search/setup.h"

extern const char* const row_end;

// The shortest decimal that reads back to v ("0.1", "-3", "nan").
std::string csv_number(float v);

// The six fields of costates p of a set, joined by commas: a costate the set
// does not hold (pa2 of planesweep's) is an empty field.
std::string csv_costates(const search_setup& setup, const float* p);
