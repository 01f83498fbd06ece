// Files written safely: a name as the command line gives it, a whole file
// made or replaced, the checks made before any work (a missing folder,
// something other than a file in the way, two names of one file).
#pragma once

#include <filesystem>
#include <string>

// A file's name as the command line gives it (UTF-8) as the file system
// takes it: on Windows, whatever the code page, every character kept.
inline std::filesystem::path file_path(const std::string& utf8) {
    return std::filesystem::u8path(utf8);
}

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
