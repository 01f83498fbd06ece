// pursuit's CSV conventions (csv.h).
#include "pursuit/csv.h"

#include "console/shortest.h"

const char* const row_end = "\r\n";

std::string csv_number(float v) {
    char out[shortest_capacity];
    format_shortest(out, v);
    return out;
}

std::string csv_costates(const search_setup& setup, const float* p) {
    std::string fields;
    for (int c = 0; c < max_costates; c++)
        fields += (c > 0 ? "," : "") + (c < costate_count(setup) ? csv_number(p[c]) : "");
    return fields;
}
