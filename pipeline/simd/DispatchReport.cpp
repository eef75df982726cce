/*
 * Builds the text that names the processor and the SIMD level of each colour and display kernel.
 * Asking for a family's active choice yields its way, timing and levels, which one template turns
 * into a line for either family. ChooseAllKernels makes the same two requests and drops the
 * results, wanting only their effect.
 */
#include "pipeline/simd/DispatchReport.h"

#include <cstdio>

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/StretchDispatch.h"

namespace {

// Kernel is deduced from the naming function, so one body serves both enums. Their values must run
// from 0 without gaps, because the loop casts plain indexes to them.
template <typename Table, typename Kernel>
void AppendFamily(std::string& out, const char* title, const KernelChoice<Table>& choice, int count,
                  const char* (*name)(Kernel)) {
    char how[96];
    switch (choice.way) {
        case ChoiceWay::kTimed:
            // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
            std::snprintf(how, sizeof how, "the fastest forms, timed here in %.1f ms",
                          static_cast<double>(choice.elapsedNs) / 1e6);
            break;
        case ChoiceWay::kForced:
            std::snprintf(how, sizeof how, "the forms ZOLV_SIMD asks for");
            break;
        case ChoiceWay::kWidest:
            std::snprintf(how, sizeof how, "the widest forms (no memory to time them on)");
            break;
    }
    out += title;
    out += ", ";
    out += how;
    out += ":";
    // The second bound keeps the index within the kernels a choice has room for.
    for (int i = 0; i < count && i < kMaxFamilyKernels; ++i) {
        out += ' ';
        out += name(static_cast<Kernel>(i));
        out += '=';
        out += SimdLevelName(choice.levels[i]);
    }
    out += '\n';
}

}  // namespace

std::string DescribeProcessorAndKernels() {
    const CpuFeatures& cpu = ProcessCpu();
    char line[160];
    if (cpu.brand[0] != '\0') {
        std::snprintf(line, sizeof line, "Processor: %s (%s family %d model %d), runs up to %s\n",
                      cpu.brand, cpu.vendorId, cpu.family, cpu.model, SimdLevelName(cpu.level));
    } else {
        std::snprintf(line, sizeof line, "Processor: %s family %d model %d, runs up to %s\n",
                      cpu.vendorId, cpu.family, cpu.model, SimdLevelName(cpu.level));
    }
    std::string out = line;
    AppendFamily(out, "Colour kernels", ActiveColourChoice(), kColourKernelCount,
                 &ColourKernelName);
    AppendFamily(out, "Display kernels", ActiveStretchChoice(), kStretchKernelCount,
                 &StretchKernelName);
    return out;
}

void ChooseAllKernels() {
    (void)ActiveColourChoice();
    (void)ActiveStretchChoice();
}
