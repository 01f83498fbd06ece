// The window backend on Windows, on the Win32 API itself: a window of its own
// class with a message loop on the window thread. A 16 ms timer asks the
// layer for the frame (picture and title) and repaints; WM_PAINT stretches the
// 640 x 480 picture over the client area with sharp pixels, keeping its
// proportions, the rest black.
#include <windows.h>

#include <cstdint>
#include <string>

#include "graphics/picture/picture.h"
#include "graphics/window/window.h"
#include "platform/platform.h"
#include "platform/windows_text.h"

namespace {

const UINT frame_ms = 16;  // the timer: about 60 frames a second
const wchar_t window_class[] = L"pursuit picture";

uint32_t pixels[graph_width * graph_height];  // the frame shown, 0xRRGGBB: the window thread's

// The picture as a top-down 32-bit bitmap, as the frame holds it.
BITMAPINFO picture_format() {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = graph_width;
    bi.bmiHeader.biHeight = -graph_height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

void paint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    int cw = client.right, ch = client.bottom;
    int sw = cw, sh = cw * graph_height / graph_width;  // the largest picture that fits
    if (sh > ch) {
        sh = ch;
        sw = ch * graph_width / graph_height;
    }
    int x0 = (cw - sw) / 2, y0 = (ch - sh) / 2;
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RECT bars[4] = {
        {0, 0, cw, y0}, {0, y0 + sh, cw, ch}, {0, y0, x0, y0 + sh}, {x0 + sw, y0, cw, y0 + sh}};
    for (const RECT& bar : bars) FillRect(dc, &bar, black);
    SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour
    BITMAPINFO bi = picture_format();
    StretchDIBits(dc, x0, y0, sw, sh, 0, 0, graph_width, graph_height, pixels, &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    EndPaint(w, &ps);
}

// The keys the window answers, and what each does (VK_RETURN is the keypad's
// Enter too).
const struct {
    WPARAM code;
    window_key key;
} keys[] = {{VK_RETURN, window_key::enter}, {VK_ESCAPE, window_key::enter},
            {VK_HOME, window_key::first},   {VK_LEFT, window_key::previous},
            {VK_RIGHT, window_key::next},   {VK_END, window_key::last},
            {VK_SPACE, window_key::play},   {'S', window_key::save},
            {'O', window_key::overlay},     {'W', window_key::world},
            {'H', window_key::help},        {VK_OEM_2, window_key::help}};  // VK_OEM_2: '/' and '?'

void key_pressed(WPARAM code) {
    for (const auto& k : keys)
        if (k.code == code) window_key_pressed(k.key);
}

void next_frame(HWND w) {
    char title[window_title_capacity];
    int what = window_frame(pixels, title, sizeof title);
    if (what & frame_picture) InvalidateRect(w, nullptr, FALSE);
    if (what & frame_title) SetWindowTextW(w, wide(title).c_str());
}

LRESULT CALLBACK on_message(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_TIMER:
            if (window_closing())
                DestroyWindow(w);
            else
                next_frame(w);
            return 0;
        case WM_PAINT:
            paint(w);
            return 0;
        case WM_SIZE:  // the whole picture scales to the new size
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole client area
        case WM_CLOSE:
            window_close_clicked();
            return 0;
        case WM_KEYDOWN:
            key_pressed(wp);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(w, message, wp, lp);
    }
}

// Where a window of width by height opens. Started by a double click, the
// program's console of its own opens where Windows puts a new window, as the
// picture would: the picture goes beside the console, right of it where the
// screen has room, else below it; elsewhere, or without room, where Windows
// puts it.
POINT window_place(int width, int height) {
    POINT place = {CW_USEDEFAULT, CW_USEDEFAULT};
    HWND console = console_is_own() ? GetConsoleWindow() : nullptr;
    RECT c, work;
    if (!console || !GetWindowRect(console, &c) ||
        !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return place;
    if (c.right + width <= work.right && c.top + height <= work.bottom)
        place = {c.right, c.top};
    else if (c.bottom + height <= work.bottom && c.left + width <= work.right)
        place = {c.left, c.bottom};
    return place;
}

}  // namespace

// The desktop always answers; only a slow first start (a loaded machine, or
// wine starting its desktop) takes long.
const int window_start_limit_ms = 30000;
const bool window_has_thread = true;

bool window_can_open(const char**) { return true; }

void window_thread(const char* title) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;  // a resized window is painted whole
    wc.lpfnWndProc = on_message;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = window_class;
    RegisterClassW(&wc);
    RECT frame = {0, 0, graph_width, graph_height};  // the client area; the frame around it
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT at = window_place(width, height);
    HWND w = CreateWindowW(window_class, wide(title).c_str(), WS_OVERLAPPEDWINDOW, at.x, at.y,
                           width, height, nullptr, nullptr, instance, nullptr);
    if (!w) {
        window_failed("no window could be created");
        return;
    }
    char ignored[window_title_capacity];
    window_frame(pixels, ignored, sizeof ignored);  // the first, black picture
    ShowWindow(w, SW_SHOWNORMAL);
    // Started outside a console (a double click), the program gets a new
    // console, which may still cover the picture on a small screen: the
    // picture comes to the front.
    SetForegroundWindow(w);
    UpdateWindow(w);
    SetTimer(w, 1, frame_ms, nullptr);
    if (!window_opened()) {  // the layer gave up waiting: no frozen window stays behind
        DestroyWindow(w);
        park_thread();
    }
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    window_closed();
}
