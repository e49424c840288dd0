#include "foundation/system/VQProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int VQUsableProcessorCount() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0) return std::max(CPU_COUNT(&processors), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}
