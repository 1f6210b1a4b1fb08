// How long a call to the print server may keep a window waiting, for the
// tests: the product waits SERVER_WAIT_LIMIT.
#pragma once

#include <chrono>

inline constexpr std::chrono::milliseconds SERVER_WAIT_LIMIT{30000};

// Sets the time every later wait starts with; returns the one before.
std::chrono::milliseconds AfxSetServerWaitLimit(std::chrono::milliseconds limit);
