// Counts delai calls instead of waiting.
#include "tests/support/counting_delai.h"

#include "console/console.h"
#include "model/model.h"

std::vector<long> delai_calls;

void start_counting_delai() { delai_calls.clear(); }

void delai() { delai_calls.push_back(console_bytes_written()); }
