// The processor and the form every vector kernel takes on it, as a few lines of text for
// whoever asks (--version, the benchmarks): what a bug report about speed or pixels needs.
#pragma once

#include <string>

// Chooses the kernels first if nothing has yet.
std::string DescribeProcessorAndKernels();

// Chooses every family's kernels now, so that no frame waits for the timing.
void ChooseAllKernels();
