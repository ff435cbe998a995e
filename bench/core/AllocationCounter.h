// AllocationCounter: the benchmark program replaces the global operator new to count every heap
// allocation of the process, so a benchmark can report the ones its timed loop made.
#pragma once

namespace Bench {

/// Heap allocations made through operator new since the program started.
long long AllocationCount();

}  // namespace Bench
