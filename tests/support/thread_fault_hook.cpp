// Loaded into a program by LD_PRELOAD in a test, it makes a thread fail to
// start, as a limit on processes makes it fail: FAIL_THREAD_FROM_MAIN=N makes
// the Nth thread that the program's main thread starts fail (pthread_create
// gives EAGAIN, and std::thread throws). Threads started by other threads
// (the window system's own) start as usual.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> started_by_main{0};
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    const char* failing = std::getenv("FAIL_THREAD_FROM_MAIN");
    if (failing && syscall(SYS_gettid) == getpid() && ++started_by_main == std::atoi(failing))
        return EAGAIN;
    auto real = (decltype(&pthread_create))dlsym(RTLD_NEXT, "pthread_create");
    return real(thread, attr, start, arg);
}
