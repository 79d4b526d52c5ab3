#pragma once

#include <utility>

/// Operations report a failure as false and an error text: `return fail(error, L"...");`
template <class Error, class Text>
bool fail(Error& error, Text&& text)
{
    error = std::forward<Text>(text);
    return false;
}
