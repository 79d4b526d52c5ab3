#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace boost::asio {
class io_context;
}

namespace libtov::tovnet {

/// Runs the completions of channels on the threads that are lent to it. It must outlive its channels.
class EventLoop {
public:
    EventLoop();
    ~EventLoop();

    /// Works until `finish` has been called and nothing is left to do. Several threads may do so at once.
    void run();
    void finish();

    /// Runs one completion, waiting for it until the given time. False if none came.
    bool runOne(std::chrono::steady_clock::time_point until);

    /// Runs one completion if any is ready.
    bool pollOne();

    void post(std::function<void()> task);

    boost::asio::io_context& context();

private:
    struct State;

    std::unique_ptr<State> state;
};

} // namespace libtov::tovnet
