// How many processors this process may run on.
#pragma once

// The processors of the process's affinity (what `taskset` or a container
// allows), at least 1.
int AfxProcessorsAvailable();
