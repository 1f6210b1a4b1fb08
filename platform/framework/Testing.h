// The framework's entries for the tests, never included by the product (the
// include check refuses it there).
#pragma once

#include <functional>

#include "../system/CString.h"

// Sees every message box shown, with its caption and text; null stops it.
using MessageObserver = std::function<void(const CString& caption, const CString& text)>;
void AfxSetMessageObserver(MessageObserver observer);
