// Opening a name of a folder for reading without ever leaving the folder,
// in one step: what is opened is what was checked, whatever the name is
// swapped for at the same time.
#pragma once

#include "FileDescriptor.h"

// Opens pszName (one name, no "/") of the folder open as fdFolder. Links are
// followed as long as they stay inside the folder, when the kernel can say
// so (openat2 with RESOLVE_BENEATH); else no link is followed at all. An
// invalid CFd with errno on failure: EXDEV for a link out of the folder,
// ELOOP for a link not followed. A FIFO does not block the opening.
CFd AfxOpenBeneath(int fdFolder, const char* pszName);

// The way without the kernel's help: the name itself, never a link (ELOOP).
CFd AfxOpenNoFollow(int fdFolder, const char* pszName);
