// The spool library's entries for the tests, never included by the product
// (the include check refuses it there).
#pragma once

#include <chrono>

// How long a call to the print server may keep a window waiting, from the
// next wait on (the product waits 30 seconds); returns the limit before.
std::chrono::milliseconds AfxSetServerWaitLimit(std::chrono::milliseconds limit);
