// pursuit as a process for its tests (pursuit_process.h).
#include "tests/support/pursuit_process.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Runs the program to its end through start and finish, and turns text it produced into values
// that tests can compare. A run past the time limit gives status -1 with whatever output was
// collected. The parsing helpers work on text alone, share no state and report no malformed input.
ran pursuit(const std::vector<std::string>& args) {
    child ch = start(program_path("pursuit"), args, input::dev_null);
    int status = finish(ch, run_timeout_ms);
    return {exit_code(status), ch.output, ch.errors};
}

std::string read_file(const std::string& path) {
    // A missing file reads as an empty string; exists tells the two apart.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

scratch::scratch() {
    char d[] = "/tmp/pursuit-XXXXXX";
    dir = mkdtemp(d) ? d : "/tmp";
}

scratch::~scratch() {
    std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0) {
        // a folder left in /tmp costs nothing but room
    }
}

std::vector<std::string> fields(const std::string& line) {
    // Starting with one empty field, "a,,b" gives three fields and an empty line gives one. Quotes
    // have no special meaning.
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == ',')
            out.emplace_back();
        else if (ch != '\r')
            out.back() += ch;
    }
    return out;
}

std::vector<std::vector<float>> rows_of_floats(const std::string& text, const char* separators,
                                               bool header) {
    std::vector<std::vector<float>> rows;
    std::istringstream lines(text);
    std::string line;
    if (header) std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<float> row;
        for (size_t at = 0; at < line.size();) {
            size_t end = line.find_first_of(separators, at);
            if (end == std::string::npos) end = line.size();
            // Two separators in a row give a 0, so "1,,2" becomes 1, 0, 2; one at the end of the
            // line adds nothing.
            row.push_back(std::strtof(line.substr(at, end - at).c_str(), nullptr));
            at = end + 1;
        }
        rows.push_back(row);
    }
    return rows;
}
