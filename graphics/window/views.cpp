// The views beside the exact picture (views.h), drawn from the shown
// picture's facts: its world points, its console line and its step. Points
// map to window pixels at the picture's scale (model/drawing.h), as plot maps
// them, or, in the whole world, at the scale that fits every point and the
// plot square into the window.
#include "graphics/window/views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/fixed.h"
#include "graphics/picture/font.h"
#include "model/drawing.h"

namespace {

const uint32_t axis_color = 0x5A8CDC;   // the world's axes and the picture's frame
const uint32_t label_color = 0xB4C8F0;  // their numbers
const uint32_t text_color = 0xE6E6E6;
const uint32_t evader_text_color = 0xB0B0B0;  // the evader's grey, light enough to read
const uint32_t square_color = 0x5A5A5A;       // the plot square's border
const int pursuer = 12, evader = 8;           // the players' colours
const int steps_between_marks = 50;           // a direction mark every 0.5 of time
const double turn = 6.283185307179586;        // a whole circle, in radians
const double far_limit = 1e7;  // points further out than this are left out of the fit
const int caption_band = 14;   // the whole world's caption, and the figures' line

// World units to window pixels: column x0 + x * scale, row y0 - y * scale.
struct mapping {
    double scale, x0, y0;
    double column(double x) const { return x0 + x * scale; }
    double row(double y) const { return y0 - y * scale; }
};
const mapping picture_mapping = {picture_scale, picture_origin, picture_origin};

struct canvas {
    uint32_t* rgb;
    void put(int x, int y, uint32_t c) const {
        if (x >= 0 && x < graph_width && y >= 0 && y < graph_height) rgb[y * graph_width + x] = c;
    }
    // Darkens a rectangle to a quarter, so that text over it reads.
    void shade(int x, int y, int w, int h) const {
        for (int r = std::max(y, 0); r < std::min(y + h, (int)graph_height); r++)
            for (int c = std::max(x, 0); c < std::min(x + w, (int)graph_width); c++) {
                uint32_t& p = rgb[r * graph_width + c];
                p = (p >> 2) & 0x3F3F3F;
            }
    }
    // A line between two places in the window, each in the pixel it falls in:
    // pixel p covers p to p + 1, as a point of the exact picture does.
    void line(double ax, double ay, double bx, double by, uint32_t c, bool dashed = false) const {
        const double clamp = 1e5;  // far beyond the window, where a line no longer shows
        int x0 = (int)std::floor(std::clamp(ax, -clamp, clamp));
        int y0 = (int)std::floor(std::clamp(ay, -clamp, clamp));
        int x1 = (int)std::floor(std::clamp(bx, -clamp, clamp));
        int y1 = (int)std::floor(std::clamp(by, -clamp, clamp));
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (int n = 0;; n++) {
            if (!dashed || n % 6 < 3) put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void circle(double cx, double cy, double r, uint32_t c) const {
        const int points = 48;
        for (int i = 0; i < points; i++) {
            double a = turn * i / points, b = turn * (i + 1) / points;
            line(cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b),
                 cy + r * std::sin(b), c);
        }
    }
    void square(double cx, double cy, double half, uint32_t c) const {
        line(cx - half, cy - half, cx + half, cy - half, c);
        line(cx + half, cy - half, cx + half, cy + half, c);
        line(cx + half, cy + half, cx - half, cy + half, c);
        line(cx - half, cy + half, cx - half, cy - half, c);
    }
    // An arrowhead with its tip at (x, y), pointing along (dx, dy).
    void arrowhead(double x, double y, double dx, double dy, double size, uint32_t c) const {
        double n = std::hypot(dx, dy);
        if (!(n > 0)) return;
        dx /= n, dy /= n;
        for (int side : {-1, 1}) {
            double bx = -dx * 0.87 - side * dy * 0.5, by = -dy * 0.87 + side * dx * 0.5;
            line(x, y, x + size * bx, y + size * by, c);
        }
    }
    int text(int x, int y, const char* s, uint32_t c) const {
        return draw_text(rgb, graph_width, graph_height, x, y, s, c);
    }
};

bool on_screen(double x, double y, double margin) {
    return x >= margin && x < graph_width - margin && y >= margin && y < graph_height - margin;
}

struct point {
    double x, y;
};

// One player's points, in the order drawn.
std::vector<point> points_of(const picture_facts& facts, int color) {
    std::vector<point> out;
    for (size_t i = 0; i < facts.colors.size(); i++)
        if (facts.colors[i] == color) out.push_back({facts.xy[2 * i], facts.xy[2 * i + 1]});
    return out;
}

// The tick spacing in world units: 1, 2 or 5 times a power of ten, the
// smallest that leaves 40 pixels between ticks.
double tick_step(double scale) {
    for (double decade = 1;; decade *= 10)
        for (double f : {1.0, 2.0, 5.0})
            if (f * decade * scale >= 40) return f * decade;
}

void draw_axes(const canvas& cv, const mapping& m) {
    double row0 = m.row(0), col0 = m.column(0);
    cv.line(0, row0, graph_width - 1, row0, axis_color);
    cv.line(col0, 0, col0, graph_height - 1, axis_color);
    double step = tick_step(m.scale);
    double left = -m.x0 / m.scale, right = (graph_width - m.x0) / m.scale;
    double top = m.y0 / m.scale, bottom = (m.y0 - graph_height) / m.scale;
    char label[32];
    for (double u = std::ceil(left / step) * step; u <= right; u += step) {
        if (u == 0) continue;
        double c = m.column(u);
        cv.line(c, row0 - 3, c, row0 + 3, axis_color);
        std::snprintf(label, sizeof label, "%g", u);
        cv.text((int)c - text_width(label) / 2, (int)row0 + 6, label, label_color);
    }
    for (double u = std::ceil(bottom / step) * step; u <= top; u += step) {
        if (u == 0) continue;
        double r = m.row(u);
        cv.line(col0 - 3, r, col0 + 3, r, axis_color);
        std::snprintf(label, sizeof label, "%g", u);
        cv.text((int)col0 + 6, (int)r - 3, label, label_color);
    }
    cv.text(graph_width - 10, (int)row0 - 10, "x", label_color);
    cv.text((int)col0 + 6, 2, "y", label_color);
}

// Each path's start (a circle), end (a square, or at the window's edge an
// arrowhead toward an end beyond it) and direction (an arrowhead every 0.5 of
// time).
void draw_marks(const canvas& cv, const mapping& m, const picture_facts& facts) {
    for (int color : {pursuer, evader}) {
        std::vector<point> p = points_of(facts, color);
        if (p.empty()) continue;
        uint32_t c = palette_rgb(color);
        // The centre of the pixel the point lies in, so that marks sit
        // evenly around it.
        auto at = [&](size_t i, double* x, double* y) {
            *x = std::floor(m.column(p[i].x)) + 0.5;
            *y = std::floor(m.row(p[i].y)) + 0.5;
        };
        double x, y, nx, ny;
        for (size_t i = steps_between_marks; i + 1 < p.size(); i += steps_between_marks) {
            at(i, &x, &y);
            at(i + 1, &nx, &ny);
            if (on_screen(x, y, 0)) cv.arrowhead(x, y, nx - x, ny - y, 6, c);
        }
        at(0, &x, &y);
        if (on_screen(x, y, -6)) cv.circle(x, y, 5, c);
        at(p.size() - 1, &x, &y);
        if (on_screen(x, y, -5)) {
            cv.square(x, y, 4, c);
        } else if (std::isfinite(x) && std::isfinite(y)) {
            double ex = std::clamp(x, 8.0, graph_width - 9.0);
            double ey = std::clamp(y, 8.0, graph_height - 9.0 - caption_band);
            cv.arrowhead(ex, ey, x - ex, y - ey, 8, c);
            cv.arrowhead(ex, ey, x - ex, y - ey, 5, c);
        }
    }
}

// The legend, with its top at top.
void draw_legend(const canvas& cv, const mapping& m, int top, bool world) {
    cv.shade(6, top, 232, 66);
    cv.line(14, top + 10, 28, top + 10, palette_rgb(pursuer));
    cv.text(34, top + 7, "pursuer, cost sl1", palette_rgb(pursuer));
    cv.line(14, top + 22, 28, top + 22, palette_rgb(evader));
    cv.text(34, top + 19, "evader, cost sl2", evader_text_color);
    cv.text(14, top + 33, "o start  [] end  > each 0.5 of time", text_color);
    cv.text(14, top + 45, "> at the edge: the end lies beyond", text_color);
    char scale[64];
    std::snprintf(scale, sizeof scale, "1 unit = %.3g px; W: %s", m.scale,
                  world ? "the exact picture" : "the whole world");
    cv.text(14, top + 57, scale, text_color);
}

// The shown picture's figures, along the bottom.
void draw_figures(const canvas& cv, const picture_facts* facts, const char* what) {
    char line[picture_figures_capacity + 100] = "no picture's figures yet";
    char figures[picture_figures_capacity];
    if (facts) {
        picture_figures(*facts, figures, sizeof figures);
        std::snprintf(line, sizeof line, "%s: %s", what, figures);
    }
    cv.shade(0, graph_height - caption_band, graph_width, caption_band);
    cv.text(6, graph_height - 11, line, text_color);
}

// The whole world: every point of the paths, the plot square and the exact
// picture's frame (dashed), fitted to the window below a caption.
mapping draw_world(const canvas& cv, const picture_facts* facts) {
    double left = -picture_origin / picture_scale;
    double right = (graph_width - picture_origin) / picture_scale;
    double top = picture_origin / picture_scale;
    double bottom = (picture_origin - graph_height) / picture_scale;
    const double half = plot_half_side;
    double lo_x = std::min(-half, left), hi_x = half, lo_y = -half, hi_y = top;
    if (facts)
        for (size_t i = 0; i + 1 < facts->xy.size(); i += 2) {
            double x = facts->xy[i], y = facts->xy[i + 1];
            if (std::fabs(x) < far_limit && std::fabs(y) < far_limit) {
                lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
                lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
            }
        }
    const double margin = 20;  // room for the axes' numbers
    double scale = std::min((graph_width - 2 * margin) / (hi_x - lo_x),
                            (graph_height - 2 * margin - caption_band) / (hi_y - lo_y));
    mapping m = {scale, graph_width / 2.0 - scale * (lo_x + hi_x) / 2,
                 (graph_height + caption_band) / 2.0 + scale * (lo_y + hi_y) / 2};
    std::fill(cv.rgb, cv.rgb + graph_width * graph_height, palette_rgb(0));
    cv.square(m.column(0), m.row(0), half * scale, square_color);
    cv.line(m.column(left), m.row(top), m.column(right), m.row(top), axis_color, true);
    cv.line(m.column(right), m.row(top), m.column(right), m.row(bottom), axis_color, true);
    cv.line(m.column(right), m.row(bottom), m.column(left), m.row(bottom), axis_color, true);
    cv.line(m.column(left), m.row(bottom), m.column(left), m.row(top), axis_color, true);
    if (facts)
        for (int color : {evader, pursuer}) {
            std::vector<point> p = points_of(*facts, color);
            for (size_t i = 0; i < p.size(); i++) {
                size_t from = i ? i - 1 : 0;
                cv.line(m.column(p[from].x), m.row(p[from].y), m.column(p[i].x), m.row(p[i].y),
                        palette_rgb(color));
            }
        }
    cv.text(6, 4, "the whole world: the plot square, and dashed the picture's frame", text_color);
    return m;
}

const char* const help_lines[] = {
    "Keys",
    "",
    "O             overlay: axes and scale, legend, start, end,",
    "              direction marks, the shown picture's figures",
    "W             the whole world / back to the exact picture",
    "H or ?        this help / back",
    "",
    "once the run is over:",
    "Home End      the first / the final picture",
    "Left Right    the picture before / after",
    "Space         play from the shown picture / pause",
    "S             save the shown picture (its exact pixels)",
    "Enter, Esc    close",
    "",
    "The title gives the shown picture's iteration, its trial",
    "step dp and the costs sl1 and sl2 as the console prints them.",
};

void draw_help(const canvas& cv) {
    cv.shade(0, 0, graph_width, graph_height);
    int n = (int)(sizeof help_lines / sizeof help_lines[0]);
    int w = 0;
    for (const char* line : help_lines) w = std::max(w, text_width(line));
    int x = (graph_width - w) / 2, y = (graph_height - n * text_line) / 2;
    cv.shade(x - 12, y - 12, w + 24, n * text_line + 20);
    for (int i = 0; i < n; i++) cv.text(x, y + i * text_line, help_lines[i], text_color);
}

}  // namespace

void picture_figures(const picture_facts& facts, char* out, int size) {
    format_line(out, (size_t)size, "dp=%f sl1=%f sl2=%f", facts.dp, facts.sl1, facts.sl2);
}

void picture_what(const picture_facts& facts, char* out, int size) {
    if (facts.iteration == 0)
        std::snprintf(out, (size_t)size, "the start point");
    else if (facts.iteration < 0)
        std::snprintf(out, (size_t)size, "the final picture");
    else
        std::snprintf(out, (size_t)size, "iteration %d", facts.iteration);
}

void draw_views(uint32_t* rgb, const view_switches& on, const picture_facts* facts,
                const char* what) {
    canvas cv{rgb};
    mapping m = on.world ? draw_world(cv, facts) : picture_mapping;
    if (on.overlay) {
        draw_figures(cv, facts, what);
        draw_axes(cv, m);
        if (facts) draw_marks(cv, m, *facts);
        draw_legend(cv, m, on.world ? caption_band + 4 : 6, on.world);
    }
    if (on.help) draw_help(cv);
}
