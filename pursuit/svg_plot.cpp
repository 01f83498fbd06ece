// The sweep's SVG plot (svg_plot.h): axes with ticks at round values, the
// curves or the cells, a legend. Values that are not finite are left out of a curve and
// drawn grey on a map.
#include "pursuit/svg_plot.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "pursuit/files.h"

namespace {

// Builds a sweep's plot as one SVG text in memory and hands it whole to write_text_file.
// write_svg_plot makes the title and picks curves for one varied setting or map for two. Both take
// the value range from range_of and make axis objects that turn values into pixels; axes draws the
// frame and the labels that round_ticks chooses. Elements cover those before them, so the order in
// which the text is joined is the order of the layers.
const int width = 720, height = 480;
const int left = 80, right = 150, top = 40, bottom = 60;  // the margins around the plot area
const char* const pursuer_colour = "#d04848";
const char* const evader_colour = "#606060";

// Four significant digits, for pixels and labels alike: 123.456 becomes 123.5 and 1234567 becomes
// 1.235e+06.
std::string num(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.4g", v);
    return out;
}

// The lowest and highest finite values; false when there is none.
bool range_of(const std::vector<float>& a, const std::vector<float>& b, double* lo, double* hi) {
    *lo = INFINITY;
    *hi = -INFINITY;
    for (const std::vector<float>* v : {&a, &b})
        for (float x : *v)
            if (std::isfinite(x)) {
                *lo = std::fmin(*lo, x);
                *hi = std::fmax(*hi, x);
            }
    // Without a finite value lo is still +infinity and hi -infinity, so this one test also catches
    // empty input; the callers then take -1 to 1 instead.
    if (*lo > *hi) return false;
    // Equal values get some width, as axis::at and the colour scale divide by hi - lo: all 3 gives
    // 2 to 4, with 3 in the middle.
    if (*lo == *hi) *lo -= 1, *hi += 1;
    return true;
}

const int most_ticks = 6;  // an axis shows at most this many ticks

// Round values from lo to hi: whole multiples of the finest step of 1, 2,
// 2.5 or 5 times a power of ten that gives at most most_ticks of them (so 0
// is always exactly 0).
std::vector<double> round_ticks(double lo, double hi) {
    // Six ticks leave five gaps, so 0 to 10 gives raw 2. The search below then starts at 0.1,
    // finds 0.1 to 1 too fine (1 gives 11 ticks) and stops at 2, with ticks 0, 2, 4, 6, 8 and 10.
    double raw = (hi - lo) / (most_ticks - 1);
    // The negated test also catches NaN; a range without width or with an infinite end gets the
    // single tick lo.
    if (!(raw > 0) || !std::isfinite(raw)) return {lo};
    double slack = (hi - lo) * 1e-9;  // an end that is itself a multiple, rounded
    auto first = [&](double step) { return std::ceil((lo - slack) / step); };
    auto count = [&](double step) { return std::floor((hi + slack) / step) - first(step) + 1; };
    double step = 0;
    // Steps are tried in rising order, so the first that fits is the finest; once step is set,
    // both conditions keep a coarser one from replacing it.
    for (double power = std::pow(10, std::floor(std::log10(raw)) - 1); step == 0; power *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0})
            if (step == 0 && count(m * power) <= most_ticks) step = m * power;
    std::vector<double> ticks;
    // Each tick is a multiple of step, not a running sum, so rounding errors do not pile up along
    // the axis.
    for (double k = first(step); k * step <= hi + slack; k++)
        ticks.push_back(k * step + 0.0);  // + 0.0: no tick at -0
    return ticks;
}

// An axis from lo to hi over pixels from to to, its ticks at round values
// from first to last.
struct axis {
    // lo and hi are the values at the pixels from and to; first and last only bound the ticks, and
    // on a map lie half a cell inside.
    double lo, hi;
    int from, to;
    double first, last;
    // from may be the larger pixel: SVG's y grows downward, so a vertical axis runs from 420 to
    // 40. With lo 0 and hi 10, the value 5 lands at 420 - 380 * 0.5 = 230.
    double at(double v) const { return from + (to - from) * (v - lo) / (hi - lo); }
};

std::string axes(const axis& x, const axis& y, const std::string& x_name,
                 const std::string& y_name) {
    std::string s = "<g font-family=\"sans-serif\" font-size=\"12\" fill=\"#222\">\n";
    s += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
         std::to_string(width - left - right) + "\" height=\"" +
         std::to_string(height - top - bottom) + "\" fill=\"none\" stroke=\"#222\"/>\n";
    for (double xv : round_ticks(x.first, x.last))
        s += "<text x=\"" + num(x.at(xv)) + "\" y=\"" + std::to_string(height - bottom + 18) +
             "\" text-anchor=\"middle\">" + num(xv) + "</text>\n";
    // SVG places text by its baseline; the 4 pixels more bring the middle of the digits to about
    // the tick's height.
    for (double yv : round_ticks(y.first, y.last))
        s += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + num(y.at(yv) + 4) +
             "\" text-anchor=\"end\">" + num(yv) + "</text>\n";
    s += "<text x=\"" + std::to_string((left + width - right) / 2) + "\" y=\"" +
         std::to_string(height - 16) + "\" text-anchor=\"middle\">" + x_name + "</text>\n";
    s += "<text transform=\"translate(18 " + std::to_string((top + height - bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + y_name + "</text>\n</g>\n";
    return s;
}

// A colour of the scale for t from 0 (low) to 1 (high): dark blue to yellow.
std::string colour(double t) {
    const double stops[][3] = {
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    // Five stops bound four intervals: t = 0.6 gives at 2.4, so i is 2, f is 0.4 and the colour
    // #39a77b. Holding i at 3 keeps i + 1 inside the table for t = 1, where f = 1 gives the last
    // stop exactly.
    double at = std::fmin(std::fmax(t, 0), 1) * 4;
    int i = (int)std::fmin(at, 3);
    double f = at - i;
    char out[16];
    std::snprintf(out, sizeof out, "#%02x%02x%02x",
                  (int)std::lround(stops[i][0] + f * (stops[i + 1][0] - stops[i][0])),
                  (int)std::lround(stops[i][1] + f * (stops[i + 1][1] - stops[i][1])),
                  (int)std::lround(stops[i][2] + f * (stops[i + 1][2] - stops[i][2])));
    return out;
}

// Both costs over the varied setting, or (named) one value alone.
std::string curves(const sweep_request& r, const std::vector<float>& sl1,
                   const std::vector<float>& sl2, const std::string& named) {
    const std::vector<float>& xs = r.vary[0].values;
    bool one = !named.empty();
    double lo, hi;
    // With one named value sl2 stays out of the range, so a curve that is not drawn cannot stretch
    // the axis.
    if (!range_of(sl1, one ? std::vector<float>{} : sl2, &lo, &hi)) lo = -1, hi = 1;
    double xlo = xs.front(), xhi = xs.back();
    // A setting with the single value 3 gets the axis 2 to 3, so that at does not divide by zero.
    if (!(xlo < xhi)) xlo = xhi - 1;
    axis x{xlo, xhi, left, width - right, xlo, xhi}, y{lo, hi, height - bottom, top, lo, hi};
    std::string s = axes(x, y, setting_name(r.vary[0].what), one ? named.c_str() : "final cost");
    const std::vector<float>* both[] = {&sl1, &sl2};
    // A lone curve is drawn from slot 0 whatever its name, so sl2 needs the evader's colour put
    // there.
    const char* colours[] = {named == "sl2" ? evader_colour : pursuer_colour, evader_colour};
    const char* names[] = {one ? named.c_str() : "sl1, the pursuer's", "sl2, the evader's"};
    for (int c = 0; c < (one ? 1 : 2); c++) {
        std::string path;
        // Whether the previous point was drawn. After a gap the path moves (M) instead of drawing
        // a line (L), so no stroke bridges a value that is not finite.
        bool pen = false;
        for (size_t i = 0; i < xs.size(); i++) {
            float v = (*both[c])[i];
            if (!std::isfinite(v) || !std::isfinite(xs[i])) {
                pen = false;
                continue;
            }
            path += (pen ? " L" : " M") + num(x.at(xs[i])) + " " + num(y.at(v));
            pen = true;
        }
        s += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colours[c] +
             "\" stroke-width=\"1.5\"/>\n";
        int ly = top + 10 + 20 * c;
        s += "<line x1=\"" + std::to_string(width - right + 12) + "\" y1=\"" + std::to_string(ly) +
             "\" x2=\"" + std::to_string(width - right + 32) + "\" y2=\"" + std::to_string(ly) +
             "\" stroke=\"" + colours[c] + "\" stroke-width=\"2\"/>\n";
        s += "<text x=\"" + std::to_string(width - right + 38) + "\" y=\"" +
             std::to_string(ly + 4) + "\" font-family=\"sans-serif\" font-size=\"12\">" + names[c] +
             "</text>\n";
    }
    return s;
}

// value holds the grid row by row, the second varied setting running fastest, and must have a
// figure for each cell.
std::string map(const sweep_request& r, const std::vector<float>& value, const char* name) {
    const std::vector<float>& rows = r.vary[0].values;  // upward
    const std::vector<float>& cols = r.vary[1].values;  // rightward
    double lo, hi;
    if (!range_of(value, {}, &lo, &hi)) lo = -1, hi = 1;
    double cw = (double)(width - left - right) / cols.size();
    double ch = (double)(height - top - bottom) / rows.size();
    std::string s;
    for (size_t i = 0; i < rows.size(); i++)
        for (size_t j = 0; j < cols.size(); j++) {
            float v = value[i * cols.size() + j];
            // Row 0 lies at the bottom, so a cell's top edge is i + 1 heights above the base. The
            // extra half pixel closes seams between cells; the neighbour drawn later covers it.
            s += "<rect x=\"" + num(left + j * cw) + "\" y=\"" +
                 num(height - bottom - (i + 1) * ch) + "\" width=\"" + num(cw + 0.5) +
                 "\" height=\"" + num(ch + 0.5) + "\" fill=\"" +
                 (std::isfinite(v) ? colour((v - lo) / (hi - lo)) : std::string("#b0b0b0")) +
                 "\"/>\n";
        }
    // Each axis spans its values' cells, the values at the cells' centres.
    auto span = [](const std::vector<float>& v, int from, int to) {
        // For 0 to 10 in 11 values step is 1 and the axis runs from -0.5 to 10.5, which puts 0 at
        // the first cell's centre. This needs evenly spaced values, as the cells are equally wide.
        double step = v.size() > 1 ? ((double)v.back() - v.front()) / (v.size() - 1) : 1;
        return axis{v.front() - step / 2, v.back() + step / 2, from, to, v.front(), v.back()};
    };
    // Added after the cells, which would otherwise cover the frame.
    s += axes(span(cols, left, width - right), span(rows, height - bottom, top),
              setting_name(r.vary[1].what), setting_name(r.vary[0].what));
    // The colour scale and its legend.
    int bx = width - right + 30, bw = 20, by = top, bh = height - top - bottom;
    // The gradient runs from bottom to top, and its stops at quarters are colour's own, so the bar
    // blends just as the cells do.
    s += "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
    for (int k = 0; k <= 4; k++)
        s += "<stop offset=\"" + num(k / 4.0) + "\" stop-color=\"" + colour(k / 4.0) + "\"/>";
    s += "</linearGradient></defs>\n<rect x=\"" + std::to_string(bx) + "\" y=\"" +
         std::to_string(by) + "\" width=\"" + std::to_string(bw) + "\" height=\"" +
         std::to_string(bh) + "\" fill=\"url(#scale)\" stroke=\"#222\"/>\n";
    s += "<g font-family=\"sans-serif\" font-size=\"12\">";
    for (double t : round_ticks(lo, hi))
        s += "<text x=\"" + std::to_string(bx + bw + 6) + "\" y=\"" +
             num(by + bh - bh * (t - lo) / (hi - lo) + 4) + "\">" + num(t) + "</text>";
    s += "<text x=\"" + std::to_string(bx) + "\" y=\"" + std::to_string(by - 8) + "\">" + name +
         "</text><text x=\"" + std::to_string(bx) + "\" y=\"" + std::to_string(by + bh + 20) +
         "\" fill=\"#808080\">grey: not a number</text></g>\n";
    return s;
}

}  // namespace

bool write_svg_plot(const sweep_request& r, const std::vector<float>& first,
                    const std::vector<float>& second, std::string* why) {
    std::string title = r.name + ": ";
    std::string body;
    // A value's words in the title: "final sl1", "iterations".
    std::string value = r.plot_value.empty() ? "sl1" : r.plot_value;
    // Only names that begin with sl get "final" before them.
    std::string words = value.rfind("sl", 0) == 0 ? "final " + value : value;
    if (r.vary.size() == 1) {
        title += (r.plot_value.empty() ? std::string("final costs") : words) + " over " +
                 setting_name(r.vary[0].what);
        // curves gets the name as given, since an empty one means both costs; map needs one value
        // and gets the default sl1.
        body = curves(r, first, second, r.plot_value);
    } else {
        title += words + " over " + setting_name(r.vary[0].what) + " and " +
                 setting_name(r.vary[1].what);
        body = map(r, first, value.c_str());
    }
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) +
                      "\">\n<rect width=\"100%\" height=\"100%\" " +
                      "fill=\"white\"/>\n<text x=\"" + std::to_string(left) +
                      "\" y=\"24\" font-family=\"sans-serif\" font-size=\"15\">" + title +
                      "</text>\n" + body + "</svg>\n";
    return write_text_file(r.plot, svg, why);
}
