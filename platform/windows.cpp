// The operating system's part on Windows (mingw-w64).
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "platform/platform.h"

const char* program_name() {
    static char name[MAX_PATH] = "";
    if (!name[0]) {
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        const char* base = path;
        for (DWORD i = 0; i < n; i++)
            if (path[i] == '\\' || path[i] == '/') base = path + i + 1;
        size_t len = strlen(base) < sizeof name - 1 ? strlen(base) : sizeof name - 1;
        memcpy(name, base, len);
        name[len] = 0;
        if (len > 4 && _stricmp(name + len - 4, ".exe") == 0) name[len - 4] = 0;
    }
    return name;
}

bool write_all(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        int done = _write(fd, text, (unsigned)n);
        if (done <= 0) return false;
        text += done;
        n -= (std::size_t)done;
    }
    return true;
}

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
