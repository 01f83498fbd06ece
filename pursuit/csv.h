// The conventions of pursuit's CSV files (RFC 4180's line end, each float the
// shortest decimal that reads back to it), and a whole file written safely.
#pragma once

#include <filesystem>
#include <string>

#include "search/setup.h"

// A file's name as the command line gives it (UTF-8) as the file system
// takes it: on Windows, whatever the code page, every character kept.
inline std::filesystem::path file_path(const std::string& utf8) {
    return std::filesystem::u8path(utf8);
}

extern const char* const row_end;

// The shortest decimal that reads back to v ("0.1", "-3", "nan").
std::string csv_number(float v);

// The six fields of costates p of a set, joined by commas: a costate the set
// does not hold (pa2 of planesweep's) is an empty field.
std::string csv_costates(const search_setup& setup, const float* p);

// Writes text to the file at path, made or replaced; false with the reason
// in why when it could not.
bool write_text_file(const std::string& path, const std::string& text, std::string* why);

// Writes text to path through path.partial, renamed once whole, so that path
// is never left torn; false with the reason in why when it could not.
bool write_whole_file(const std::string& path, const std::string& text, std::string* why);

// Why a file at path cannot be made (its folder is missing), or "".
std::string cannot_make(const std::string& path);

// Why a file cannot be written beside path and renamed onto it: its folder is
// missing, or something other than a regular file is there. Or "".
std::string cannot_replace(const std::string& path);

// Whether the names a and b reach one file (through links, ".." or a
// relative name), whether or not it exists yet.
bool name_one_file(const std::string& a, const std::string& b);
