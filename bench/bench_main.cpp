// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_launch.h"

#include <benchmark/benchmark.h>

#include <cstring>

// Runs the registered benchmarks, or only the minimal Qt window when BM_IdleMemory starts this
// program again.
int main(int argc, char** argv) {
    // Tested before the library parses the arguments, since ReportUnrecognizedArguments would
    // reject this one and end with 1.
    if (argc == 2 && std::strcmp(argv[1], kMinimalQtWindow) == 0)
        return minimalQtWindow(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
