#pragma once

#include <benchmark/benchmark.h>

namespace phonarix::bench {

// Runs the registered benchmarks with the command line's benchmark flags; 1 when a flag is not one of them.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace phonarix::bench
