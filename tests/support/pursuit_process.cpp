// pursuit as a process for its tests (pursuit_process.h).
#include "tests/support/pursuit_process.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

ran pursuit(const std::vector<std::string>& args) {
    child ch = start(program_path("pursuit"), args, input::dev_null);
    int status = finish(ch, run_timeout_ms);
    return {exit_code(status), ch.output, ch.errors};
}

std::string read_file(const std::string& path) {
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
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == ',')
            out.emplace_back();
        else if (ch != '\r')
            out.back() += ch;
    }
    return out;
}
