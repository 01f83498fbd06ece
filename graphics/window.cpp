// The graphics layer over SDL2. The program's thread only writes the picture
// (atomic words of eight one-byte pixels, so the window thread may read them at
// any time); the window thread owns everything of SDL: it opens the window,
// pumps its events and presents the picture every frame until the process ends.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "graphics/graphics.h"

namespace {

const int pixels_per_word = 8;
const int picture_words = graph_width * graph_height / pixels_per_word;

// The standard 16-colour palette, with the two players' colours as the
// programs were first shown in: 8 is mid grey, 12 a pale red.
const unsigned palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x808080, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF8080, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::atomic<uint64_t> picture[picture_words];  // written by the program's thread only
std::atomic<bool> changed{false};              // picture written since the last upload
std::atomic<bool> display_lost{false};         // the display connection broke

struct window_thread {
    pthread_t id;
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable cv;
    bool started = false;  // the window is open, or failed to open
    int result = graph_no_window;
};
window_thread win;
int last_result = graph_no_window;

// The window thread's SDL objects.
struct screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

void report(int result) {
    std::lock_guard<std::mutex> lock(win.m);
    win.result = result;
    win.started = true;
    win.cv.notify_all();
}

void close_screen(screen& sc) {
    if (sc.texture) SDL_DestroyTexture(sc.texture);
    if (sc.renderer) SDL_DestroyRenderer(sc.renderer);
    if (sc.window) SDL_DestroyWindow(sc.window);
    SDL_Quit();
}

// Starts SDL's video on a desktop: the user's own choice of driver if set,
// else X11 or Wayland, never an off-screen driver that would show nothing.
bool start_video() {
    if (SDL_Init(0) != 0) return false;
    if (std::getenv("SDL_VIDEODRIVER")) return SDL_VideoInit(nullptr) == 0;
    if (std::getenv("DISPLAY") && SDL_VideoInit("x11") == 0) return true;
    return std::getenv("WAYLAND_DISPLAY") && SDL_VideoInit("wayland") == 0;
}

bool open_screen(screen& sc, const char* title) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the program's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Plain X11 drawing (shared memory images), with no OpenGL driver behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!start_video()) return false;
    sc.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 graph_width, graph_height, SDL_WINDOW_RESIZABLE);
    // The software renderer: a 640 x 480 picture needs no graphics driver.
    if (sc.window) sc.renderer = SDL_CreateRenderer(sc.window, -1, SDL_RENDERER_SOFTWARE);
    if (sc.renderer) {
        // The picture scales with the window, keeping its proportions.
        SDL_RenderSetLogicalSize(sc.renderer, graph_width, graph_height);
        sc.texture = SDL_CreateTexture(sc.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, graph_width, graph_height);
    }
    return sc.texture != nullptr;
}

void upload(SDL_Texture* texture) {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < graph_height; y++) {
        auto* row = (uint32_t*)((char*)pixels + y * pitch);
        for (int w = 0; w < graph_width / pixels_per_word; w++) {
            uint64_t word =
                picture[y * (graph_width / pixels_per_word) + w].load(std::memory_order_relaxed);
            for (int b = 0; b < pixels_per_word; b++)
                row[w * pixels_per_word + b] = 0xFF000000u | palette[(word >> (8 * b)) & 15];
        }
    }
    SDL_UnlockTexture(texture);
}

void present(screen& sc) {
    if (changed.exchange(false, std::memory_order_acquire)) upload(sc.texture);
    SDL_SetRenderDrawColor(sc.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sc.renderer);
    SDL_RenderCopy(sc.renderer, sc.texture, nullptr, nullptr);
    SDL_RenderPresent(sc.renderer);
}

// Closing the window ends the program at once, its console output flushed.
void end_program() {
    std::fflush(stdout);
    std::quick_exit(0);
}

void pump_events_until(Uint32 deadline) {
    SDL_Event e;
    for (;;) {
        int left = (int)(deadline - SDL_GetTicks());
        if (left <= 0 || display_lost.load() || !SDL_WaitEventTimeout(&e, left)) return;
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            end_program();
    }
}

// Xlib's answer to a lost display connection is to end the process. Here the
// window thread only notes it and stops; the program goes on drawing into the
// picture in memory.
int on_io_error(Display*) { return 0; }
void on_display_lost(Display*, void*) { display_lost.store(true); }

void watch_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, on_display_lost, nullptr);
}

void* run_window(void* title) {
    screen sc;
    if (!open_screen(sc, (const char*)title)) {
        close_screen(sc);
        report(graph_no_window);
        return nullptr;
    }
    watch_display(sc.window);
    changed.store(true);
    present(sc);
    report(graph_ok);
    while (!win.stop.load() && !display_lost.load()) {
        pump_events_until(SDL_GetTicks() + graph_frame_ms);
        present(sc);
    }
    // Closing SDL without a display would wait for answers from a server that
    // is gone, so the thread stays as it is until the process ends.
    while (display_lost.load()) pause();
    close_screen(sc);
    return nullptr;
}

// At process end the window thread closes the window and leaves; a window
// that cannot close (its display is gone) does not hold the process.
void stop_window() {
    win.stop.store(true);
    if (display_lost.load()) return;
    timespec limit;
    clock_gettime(CLOCK_REALTIME, &limit);
    limit.tv_sec += 1;
    pthread_timedjoin_np(win.id, nullptr, &limit);
}

}  // namespace

void initgraph(int* driver, int* mode, const char* /*path*/) {
    if (*driver != DETECT) {
        last_result = graph_no_window;
        return;
    }
    if (pthread_create(&win.id, nullptr, run_window, program_invocation_short_name) != 0) {
        last_result = graph_no_window;
        return;
    }
    {
        std::unique_lock<std::mutex> lock(win.m);
        win.cv.wait(lock, [] { return win.started; });
        last_result = win.result;
    }
    if (last_result == graph_ok) {
        std::atexit(stop_window);
        *driver = VGA;
        *mode = VGAHI;
    } else {
        pthread_join(win.id, nullptr);
    }
}

int graphresult() { return last_result; }

void cleardevice() {
    for (auto& word : picture) word.store(0, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

void putpixel(int x, int y, int color) {
    if (x < 0 || x >= graph_width || y < 0 || y >= graph_height) return;
    int i = y * graph_width + x;
    auto& word = picture[i / pixels_per_word];
    int shift = 8 * (i % pixels_per_word);
    uint64_t w = word.load(std::memory_order_relaxed);
    w = (w & ~(uint64_t{0xFF} << shift)) | (uint64_t(color & 15) << shift);
    word.store(w, std::memory_order_relaxed);
    changed.store(true, std::memory_order_release);
}

int getpixel(int x, int y) {
    if (x < 0 || x >= graph_width || y < 0 || y >= graph_height) return 0;
    int i = y * graph_width + x;
    uint64_t w = picture[i / pixels_per_word].load(std::memory_order_relaxed);
    return (int)(w >> (8 * (i % pixels_per_word))) & 15;
}

void restorecrtmode() {}

unsigned palette_rgb(int color) { return palette[color & 15]; }
