/*
 * Wraps one io_context, whose work guard keeps run from returning while idle until finish drops
 * it; work still pending then is completed first.
 */
#include "platform/tovnet/internal/event_loop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace asio = boost::asio;

namespace libtov::tovnet {

struct EventLoop::State {
    asio::io_context context;
    // Declared after the context because it is built from its executor and must be destroyed
    // before it.
    asio::executor_work_guard<asio::io_context::executor_type> unfinished{context.get_executor()};
};

EventLoop::EventLoop() : state{std::make_unique<State>()} {}

EventLoop::~EventLoop() = default;

void EventLoop::run()
{
    state->context.run();
}

void EventLoop::finish()
{
    state->unfinished.reset();
}

bool EventLoop::runOne(std::chrono::steady_clock::time_point until)
{
    // The count is 0 when the time ran out or no work was left.
    return state->context.run_one_until(until) > 0;
}

bool EventLoop::pollOne()
{
    return state->context.poll_one() > 0;
}

void EventLoop::post(std::function<void()> task)
{
    asio::post(state->context, std::move(task));
}

asio::io_context& EventLoop::context()
{
    return state->context;
}

} // namespace libtov::tovnet
