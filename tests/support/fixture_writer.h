// Writes a digest fixture's source again (tests/support/soft_ext_digests.cpp,
// tests/support/expected_drawings.cpp) from what this build computes, for the tests
// named WritesItsFixtureWhenAsked, which skip unless PURSUIT_FIXTURE names
// the file: a fixture is made again only on purpose, by a command that
// docs/testing.md gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The file the fixture goes to: PURSUIT_FIXTURE, or "" when it is not set.
inline std::string fixture_path() {
    const char* path = std::getenv("PURSUIT_FIXTURE");
    return path ? path : "";
}

// "const uint64_t name[] = {...};", four numbers a line (clang-format then
// aligns them as the fixtures have them).
inline std::string digest_array(const char* name, const std::vector<uint64_t>& values) {
    std::string text = std::string("const uint64_t ") + name + "[] = {\n";
    for (std::size_t i = 0; i < values.size(); i++)
        text += (i % 4 == 0 ? "    " : " ") + std::to_string(values[i]) + "u," +
                (i % 4 == 3 || i + 1 == values.size() ? "\n" : "");
    return text + "};\n";
}

// Writes text to the fixture's file; false when it could not.
inline bool write_fixture(const std::string& text) {
    std::FILE* f = std::fopen(fixture_path().c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return (f && std::fclose(f) == 0) && ok;
}
