// The failing operator new (failing_new.h): every form of new and delete on
// malloc and free, counted while a limit is set.
#include "tests/support/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> left{-1};

void* allocate(std::size_t n) {
    long was = left.load();
    while (was >= 0 && !left.compare_exchange_weak(was, was - 1)) {
    }
    if (was == 0) {
        left.store(0);
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void allow_allocations(long n) { left.store(n); }

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
