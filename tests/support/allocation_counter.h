// The allocation count of a test program whose global operator new is replaced by the counting
// one in allocation_counter.cpp; link that file only into the programs that look at the count.
#pragma once

namespace vantrel::test_support {

// Allocations made so far through any unaligned form of the global operator new or new[].
// Only differences between two readings mean anything.
long AllocationCount();

}  // namespace vantrel::test_support
