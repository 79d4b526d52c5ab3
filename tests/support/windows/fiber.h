#pragma once

#include <ucontext.h>

#include <exception>
#include <functional>

/// Runs a function on a stack of its own, on the calling thread, in turns with its caller.
class Fiber {
public:
    explicit Fiber(std::function<void()> body);
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;
    ~Fiber();

    /// Runs the body until it yields or ends, and throws what it throws.
    void resume();
    /// From within the body: back to the caller of resume.
    void yield();

    bool finished() const { return done; }

private:
    /// One of the two stacks, with what the sanitizers need to follow a switch.
    struct Side {
        ucontext_t context{};
        const void* stack = nullptr;
        std::size_t stackSize = 0;
        void* fakeStack = nullptr;
        void* threadState = nullptr;
    };

    static void enter();
    static void switchOver(Side& from, Side& to, bool forGood = false);
    static void arrive(Side& at, Side& from);

    std::function<void()> body;
    void* memory;
    Side inside;
    Side outside;
    std::exception_ptr thrown;
    bool done = false;
};
