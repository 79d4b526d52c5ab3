/*
 * Switches between the caller's stack and a mapped one with swapcontext, and tells the sanitizers
 * of each switch. An exception from the body is kept and thrown again in resume.
 */
#include "support/windows/fiber.h"

#include <sanitizer/common_interface_defs.h>
#include <sanitizer/tsan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr std::size_t stackSize = 8 << 20;

// Tells enter which fiber it starts, as makecontext passes int arguments only.
thread_local Fiber* resuming = nullptr;

} // namespace

Fiber::Fiber(std::function<void()> body)
    : body{std::move(body)}, memory{mmap(nullptr, stackSize, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)}
{
    if (memory == MAP_FAILED)
        throw std::bad_alloc{};
    // Stacks grow downwards here, so the lowest page is the guard.
    mprotect(memory, getpagesize(), PROT_NONE); // An overflow faults.
    inside.stack = memory;
    inside.stackSize = stackSize;
    getcontext(&inside.context);
    inside.context.uc_stack = {memory, 0, stackSize};
    makecontext(&inside.context, enter, 0);
    // Or else the address sanitizer would forget the stack's guard zones at every switch.
    inside.context.uc_stack = {};
#ifdef __SANITIZE_THREAD__
    // Taken at construction, so the thread that constructs the fiber must also resume it.
    outside.threadState = __tsan_get_current_fiber();
    inside.threadState = __tsan_create_fiber(0);
#endif
}

Fiber::~Fiber()
{
#ifdef __SANITIZE_THREAD__
    __tsan_destroy_fiber(inside.threadState);
#endif
    // A body that has not finished is not unwound: its locals' destructors never run.
    munmap(memory, stackSize);
}

void Fiber::resume()
{
    if (done)
        return;
    resuming = this;
    switchOver(outside, inside);
    if (thrown)
        std::rethrow_exception(std::exchange(thrown, nullptr));
}

void Fiber::yield()
{
    switchOver(inside, outside);
}

void Fiber::enter()
{
    Fiber& self = *resuming;
    // The first entry does not come back out of swapcontext, so it must complete the switch
    // itself.
    arrive(self.inside, self.outside);
    try {
        self.body();
    } catch (...) {
        self.thrown = std::current_exception();
    }
    self.done = true;
    // This must not return: with no uc_link set, that would end the thread.
    switchOver(self.inside, self.outside, true);
}

void Fiber::switchOver(Side& from, Side& to, [[maybe_unused]] bool forGood)
{
#ifdef __SANITIZE_ADDRESS__
    __sanitizer_start_switch_fiber(forGood ? nullptr : &from.fakeStack, to.stack, to.stackSize);
#endif
#ifdef __SANITIZE_THREAD__
    __tsan_switch_to_fiber(to.threadState, 0);
#endif
    // Returns only when something switches back to this side.
    swapcontext(&from.context, &to.context);
    arrive(from, to);
}

void Fiber::arrive([[maybe_unused]] Side& at, [[maybe_unused]] Side& from)
{
#ifdef __SANITIZE_ADDRESS__
    __sanitizer_finish_switch_fiber(at.fakeStack, &from.stack, &from.stackSize);
#endif
}
