// Files written safely (files.h).
#include "pursuit/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

bool write_text_file(const std::string& path, const std::string& text, std::string* why) {
    std::FILE* f = create_file(path.c_str());
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int error = errno;
    // A buffered write fails at the close (a full disk): its reason is the close's.
    if (f && std::fclose(f) != 0 && ok) ok = false, error = errno;
    if (!ok) *why = "could not write " + path + " (" + std::strerror(error) + ")";
    return ok;
}

bool write_whole_file(const std::string& path, const std::string& text, std::string* why) {
    std::string partial = path + ".partial";
    if (!write_text_file(partial, text, why)) {
        std::remove(partial.c_str());
        return false;
    }
    std::error_code e;
    std::filesystem::rename(file_path(partial), file_path(path), e);
    if (e) *why = "could not rename " + partial + " to " + path + " (" + e.message() + ")";
    return !e;
}

std::string cannot_make(const std::string& path) {
    std::filesystem::path folder = file_path(path).parent_path();
    std::error_code e;
    if (!folder.empty() && !std::filesystem::is_directory(folder, e))
        return "cannot write " + path + " (no folder " + folder.u8string() + ")";
    return "";
}

std::string cannot_replace(const std::string& path) {
    std::string why = cannot_make(path);
    if (!why.empty()) return why;
    // A device, a FIFO or a folder there (or a link to one, such as
    // /dev/stdout) would be replaced by the rename, or make it fail once the
    // work is done.
    std::error_code e;
    std::filesystem::file_status status = std::filesystem::status(file_path(path), e);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return "cannot write " + path +
               " (not a regular file, which the finished file would replace)";
    return "";
}

bool name_one_file(const std::string& a, const std::string& b) {
    std::error_code e;
    if (std::filesystem::equivalent(file_path(a), file_path(b), e)) return true;
    std::filesystem::path full_a = std::filesystem::weakly_canonical(file_path(a), e);
    if (e) return a == b;
    std::filesystem::path full_b = std::filesystem::weakly_canonical(file_path(b), e);
    return e ? a == b : full_a == full_b;
}
