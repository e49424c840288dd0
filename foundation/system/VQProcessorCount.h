#pragma once

// How many processors this process may run on: the processors of its affinity mask (a
// process started under taskset or in a container with fewer processors sees only those),
// at least 1. Worker pools size themselves from it, not from the machine's count.
int VQUsableProcessorCount();
