#pragma once

#include <functional>

/// Waits until the condition holds. False after longer than anything takes, on however busy a machine.
bool eventually(const std::function<bool()>& condition);
