// Heap bookkeeping for this test program: allocations made on the calling thread,
// and the block that delete[] released last.
#pragma once

namespace sigtest {

long allocationsOnThisThread();
const void* lastArrayDelete();

}  // namespace sigtest
