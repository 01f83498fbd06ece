// Two doubles side by side (GCC's and clang's vector types): each operation
// on them is the plain double operation on each of the two, rounded as it,
// so what holds for one double holds for each.
#pragma once

#include <cstdint>

typedef double double_pair __attribute__((vector_size(16)));
typedef float float_pair __attribute__((vector_size(8)));
typedef uint64_t bits_pair __attribute__((vector_size(16)));
