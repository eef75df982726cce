// The dispatch every kernel family shares. A family is a struct of function pointers with one
// table per level (null where a level has no form of a kernel) and an enum naming its kernels;
// it supplies where its tables are and how to test and copy one kernel of a table.
#pragma once

#include <initializer_list>

#include "platform/simd/CpuFeatures.h"

template <typename Table, typename Kernel>
struct KernelFamily {
    const Table& (*writtenFor)(SimdLevel level);
    bool (*has)(const Table& table, Kernel kernel);
    void (*copy)(Table& to, const Table& from, Kernel kernel);
    int count;
};

// Has and Copy of a family whose Entries::Visit(to, from, kernel, visit) calls visit with the
// two tables' entries of one kernel (the entries of one kernel have one type).
template <typename Entries, typename Table, typename Kernel>
bool HasKernel(const Table& table, Kernel kernel) {
    bool bHas = false;
    Table unused{};
    Entries::Visit(unused, table, kernel, [&](auto&, auto entry) { bHas = entry != nullptr; });
    return bHas;
}

template <typename Entries, typename Table, typename Kernel>
void CopyKernel(Table& to, const Table& from, Kernel kernel) {
    Entries::Visit(to, from, kernel, [](auto& entry, auto source) { entry = source; });
}

// The first level of order (fastest first) that cpu runs and that has a form of kernel; the
// scalar level, which has every form, when none does.
template <typename Table, typename Kernel>
SimdLevel PickLevel(const KernelFamily<Table, Kernel>& family, Kernel kernel,
                    std::initializer_list<SimdLevel> order, const CpuFeatures& cpu) {
    for (const SimdLevel level : order) {
        if (cpu.Runs(level) && family.has(family.writtenFor(level), kernel)) {
            return level;
        }
    }
    return SimdLevel::kScalar;
}

// Each kernel from the level chosen for it.
template <typename Table, typename Kernel, typename Choose>
Table ComposeKernels(const KernelFamily<Table, Kernel>& family, Choose chooseLevel) {
    Table table{};
    for (int i = 0; i < family.count; ++i) {
        const auto kernel = static_cast<Kernel>(i);
        family.copy(table, family.writtenFor(chooseLevel(kernel)), kernel);
    }
    return table;
}

// Each kernel in the form written for level, else the nearest narrower level's.
template <typename Table, typename Kernel>
Table KernelsOnLevel(const KernelFamily<Table, Kernel>& family, SimdLevel level) {
    return ComposeKernels(family, [&](Kernel kernel) {
        for (int l = static_cast<int>(level); l > 0; --l) {
            if (family.has(family.writtenFor(static_cast<SimdLevel>(l)), kernel)) {
                return static_cast<SimdLevel>(l);
            }
        }
        return SimdLevel::kScalar;
    });
}
