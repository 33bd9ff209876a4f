#include "allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> g_largest{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size) {
    if (size > g_largest.load(std::memory_order_relaxed)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

namespace phonarix::testsupport {

AllocationLimit::AllocationLimit(std::size_t largest) {
    g_largest.store(largest);
}

AllocationLimit::~AllocationLimit() {
    g_largest.store(std::numeric_limits<std::size_t>::max());
}

} // namespace phonarix::testsupport

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
