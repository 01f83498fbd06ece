// A test hook linked into the unit tests: operator new throws std::bad_alloc
// once the allocations it is allowed are spent, as where memory runs out, so
// that a test reaches that point deterministically.
#pragma once

// From now on, n more allocations succeed; -1, every one (as normally).
void allow_allocations(long n);
