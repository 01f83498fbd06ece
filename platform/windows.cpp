// The operating system's part on Windows (mingw-w64).
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_text.h"

namespace {

// Wide characters as UTF-8 text.
void utf8(const wchar_t* text, char* out, int size) {
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr) == 0) out[0] = 0;
}

}  // namespace

namespace {
const char* given_name = nullptr;
}  // namespace

void name_program(const char* name) { given_name = name; }

const char* program_name() {
    if (given_name) return given_name;
    static char name[1024] = "";
    if (!name[0]) {
        static wchar_t path[32768];  // the longest path Windows has
        DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
        wchar_t* base = path;
        for (DWORD i = 0; i < n; i++)
            if (path[i] == L'\\' || path[i] == L'/') base = path + i + 1;
        size_t len = wcslen(base);
        if (len > 4 && _wcsicmp(base + len - 4, L".exe") == 0) base[len - 4] = 0;
        utf8(base, name, sizeof name);
    }
    return name;
}

std::FILE* create_file(const char* path) { return _wfopen(wide(path).c_str(), L"wb"); }
void remove_file(const char* path) { _wremove(wide(path).c_str()); }

namespace {

// A console shows text in its code page, which is seldom UTF-8: the console
// lines, which are UTF-8, reach it as wide characters, each \n as \r\n as in
// a file. Their length stays far below what an int counts.
bool write_console(HANDLE console, const char* text, std::size_t n) {
    int count = MultiByteToWideChar(CP_UTF8, 0, text, (int)n, nullptr, 0);
    std::vector<wchar_t> wide((size_t)count), lines;
    MultiByteToWideChar(CP_UTF8, 0, text, (int)n, wide.data(), count);
    for (wchar_t ch : wide) {
        if (ch == L'\n') lines.push_back(L'\r');
        lines.push_back(ch);
    }
    for (size_t at = 0; at < lines.size();) {
        DWORD done = 0;
        if (!WriteConsoleW(console, lines.data() + at, (DWORD)(lines.size() - at), &done,
                           nullptr) ||
            done == 0)
            return false;
        at += done;
    }
    return true;
}

}  // namespace

bool write_all(int fd, const char* text, std::size_t n) {
    HANDLE h = (HANDLE)_get_osfhandle(fd);
    DWORD mode;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) return write_console(h, text, n);
    // A file or a pipe gets the UTF-8 bytes, each \n as \r\n (text mode).
    while (n > 0) {
        int done = _write(fd, text, (unsigned)n);
        if (done <= 0) return false;
        text += done;
        n -= (std::size_t)done;
    }
    return true;
}

// Windows raises no signal for a pipe without a reader: the write just fails.
bool write_message(int fd, const char* text, std::size_t n) { return write_all(fd, text, n); }

int read_byte(int fd, char* byte) {
    int n = _read(fd, byte, 1);
    return n < 0 ? -1 : n;
}

bool hold_stream(int fd) {
    if (_get_osfhandle(fd) != -1) return true;
    int null = _open("NUL", _O_RDWR);
    if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
    }
    return false;
}

bool is_terminal(int fd) { return _isatty(fd) != 0; }

// A console that a shell shares lists two processes or more; a program
// whose input is a pipe or a file was started by a script.
bool console_is_own() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && _isatty(0);
}

// Windows has no per-process file-size limit.
void fail_writes_past_size_limits() {}

// A Windows thread's stack is the size the program's header reserves: 2 MB
// (mingw-w64's default).
void set_thread_stack(std::size_t) {}

// A Windows console has no background jobs.
void read_terminal_in_background() {}

bool can_write_now(int) { return true; }

// The Windows window system prints nothing on standard error.
void keep_message_stream() {}
int message_stream() { return 2; }
void quiet_library_messages(bool) {}

void binary_stream(int fd) { _setmode(fd, _O_BINARY); }

bool can_start_threads() { return true; }

std::FILE* open_as_only_writer(const char* path, long* holder) {
    *holder = 0;
    std::FILE* f = _wfopen(wide(path).c_str(), L"a+b");
    if (!f) return nullptr;
    // A lock of every byte the file may ever have, for as long as it is open.
    OVERLAPPED whole = {};
    HANDLE h = (HANDLE)_get_osfhandle(_fileno(f));
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole))
        return f;
    std::fclose(f);
    *holder = -1;  // Windows does not say who holds it
    errno = EACCES;
    return nullptr;
}

bool cut_open_file(std::FILE* f, long size) {
    return std::fflush(f) == 0 && _chsize_s(_fileno(f), size) == 0;
}

namespace {
const char* interrupt_message = "";
BOOL WINAPI interrupted(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    _write(2, interrupt_message, (unsigned)strlen(interrupt_message));
    _exit(130);
}
}  // namespace

void end_on_interrupt(const char* message) {
    interrupt_message = message;
    SetConsoleCtrlHandler(interrupted, TRUE);
}
