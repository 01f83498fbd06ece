// pursuit's CSV conventions (csv.h).
#include "pursuit/csv.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/shortest.h"

const char* const row_end = "\r\n";

// format_shortest writes into a buffer that must hold shortest_capacity characters.
std::string csv_number(float v) {
    char out[shortest_capacity];
    format_shortest(out, v);
    return out;
}

namespace {

// Appends v's field in column c to out, with no string of its own between:
// a sweep writes millions of rows.
void append_field(std::string& out, const column& c, const cell& v, const search_setup& setup) {
    // The cell's word pointer tells its kind: it must be set for a word column and null for the
    // others, so a cell put under the wrong column throws instead of being written.
    if (c.kind == field::word) {
        if (!v.word || !*v.word)
            throw std::logic_error(std::string("no word for column ") + c.name);
        out += v.word;
        return;
    }
    if (v.word) throw std::logic_error(std::string("a word in column ") + c.name);
    // Writes nothing, but csv_fields has already put the comma, so the later columns keep their
    // places.
    if (!is_held(c, setup)) return;
    char text[shortest_capacity];
    if (c.kind == field::count)
        std::snprintf(text, sizeof text, "%lld", (long long)v.number);
    else
        format_shortest(text, (float)v.number);
    out += text;
}

bool is_whole_digits(const std::string& t) {
    // At most 18 digits, which always fit in a 64-bit integer. A sign is refused.
    return !t.empty() && t.size() < 19 && t.find_first_not_of("0123456789") == std::string::npos;
}

bool is_word_of(const column& c, const std::string& t) {
    if (!c.words) return !t.empty();
    // The spaces at both ends make the search match whole words only, so "min" is not found within
    // "minimum". A text with a space in it is refused below, since it could match two neighbouring
    // words at once.
    std::string words = std::string(" ") + c.words + " ";
    return !t.empty() && t.find(' ') == std::string::npos &&
           words.find(" " + t + " ") != std::string::npos;
}

// A float as csv_number writes it: read back whole, and written the same.
bool is_written_float(const std::string& t) {
    char* end;
    float v = std::strtof(t.c_str(), &end);
    // "0.10" is read whole but would be written "0.1", so it is refused.
    return !t.empty() && *end == 0 && csv_number(v) == t;
}

}  // namespace

std::string csv_fields(const table& t, const row_cells& cells, const search_setup& setup) {
    if (cells.size() > t.size()) throw std::logic_error("more cells than columns");
    std::string fields;
    // A guess at the length, to save reallocations; longer rows still grow as needed.
    fields.reserve(cells.size() * 12);
    for (size_t i = 0; i < cells.size(); i++) {
        if (i > 0) fields += ',';
        append_field(fields, t[i], cells[i], setup);
    }
    return fields;
}

std::string csv_row(const table& t, const row_cells& cells, const search_setup& setup) {
    if (cells.size() != t.size()) throw std::logic_error("fewer cells than columns");
    return csv_fields(t, cells, setup);
}

bool csv_field_fits(const column& c, const std::string& text, const search_setup& setup) {
    // Comes before the kinds, because an empty field is right only for a column that is not held
    // and each kind below refuses it.
    if (!is_held(c, setup)) return text.empty();
    switch (c.kind) {
        case field::count:
            return is_whole_digits(text);
        case field::word:
            return is_word_of(c, text);
        case field::number:
        case field::costate:
            return is_written_float(text);
    }
    return false;
}
