// The sweep's plot, as SVG (it opens in any browser and goes into a paper as
// it is): with one varied setting, both final costs against it; with two, a
// map of the final sl1 (or sl2) over the grid, with a colour scale.
#pragma once

#include <string>
#include <vector>

#include "pursuit/command_line.h"

// Writes r.plot from the final costs of every point, in grid order; false
// with the reason in why when it could not be written.
bool write_svg_plot(const sweep_request& r, const std::vector<float>& sl1,
                    const std::vector<float>& sl2, std::string* why);
