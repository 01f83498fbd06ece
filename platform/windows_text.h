// Text on Windows: the programs' text is UTF-8, and Windows takes any name,
// title or path whatever its code page only as wide characters. Windows only.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

// UTF-8 text as Windows' wide characters.
inline std::wstring wide(const char* text) {
    int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring w(count > 0 ? (size_t)count : 1, L'\0');
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, &w[0], count);
    w.resize(std::wcslen(w.c_str()));
    return w;
}
