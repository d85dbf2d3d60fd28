// Counts the heap allocations made while a piece of code runs. allocation_counter.cpp replaces
// the global allocation functions; link it into the test binaries that use this.
#pragma once

#include <utility>

namespace ansicomic::testing {

void StartCountingAllocations();
long StopCountingAllocations();  // the allocations since the start

template <typename Body>
long CountAllocations(Body&& body) {
  StartCountingAllocations();
  std::forward<Body>(body)();
  return StopCountingAllocations();
}

}  // namespace ansicomic::testing
