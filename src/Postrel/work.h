#pragma once

#include "platform/system/failure.h"

#include <chrono>
#include <future>
#include <string>
#include <string_view>

// What the engine's operations share in doing their work: threads that are polled, and no exception let out.

constexpr std::wstring_view workFolderPrefix = L"Postrel_";

/// Gives the thread a millisecond to end.
template <class Result>
bool isRunning(const std::future<Result>& thread)
{
    return thread.valid() && thread.wait_for(std::chrono::milliseconds{1}) != std::future_status::ready;
}

/// True when the thread has ended, false when `keepWaiting` gave up on it.
template <class Result>
bool waitFor(const std::future<Result>& thread, bool (*keepWaiting)())
{
    while (isRunning(thread))
        if (keepWaiting && !keepWaiting())
            return false;
    return true;
}

/// The library's own words for a failure.
std::wstring exceptionText(const std::exception& exception);

/// The operation's result, or false and the text of its exception.
template <class Operation>
bool attempt(std::wstring& error, Operation operation)
{
    try {
        return operation();
    } catch (const std::exception& exception) {
        return fail(error, exceptionText(exception));
    }
}
