# Vector kernels chosen at run time: one file per instruction-set level, each built for its
# level alone, so the rest of the program stays at the target's baseline (i686: SSE2) and
# runs on any processor. platform/simd/CpuFeatures says which levels a processor runs.
#   zolv_simd_kernels(target prefix)
# adds simd/<prefix>_scalar.cpp of the calling folder and, on x86, simd/<prefix>_<level>.cpp
# for each level that has one.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    set(ZOLV_SIMD_X86 TRUE)
else()
    set(ZOLV_SIMD_X86 FALSE)
endif()

set(ZOLV_SIMD_FLAGS_sse -mssse3 -msse4.1)
set(ZOLV_SIMD_FLAGS_avx2 -mavx2)
set(ZOLV_SIMD_FLAGS_avx512 -mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
set(ZOLV_SIMD_FLAGS_windows)
if(WIN32)
    # Windows guarantees less stack alignment than vector spills want: 32-bit code realigns
    # its stack where it needs to, and aligned moves are assembled as unaligned ones (GCC does
    # not realign for 32- and 64-byte spills on 64-bit Windows).
    list(APPEND ZOLV_SIMD_FLAGS_windows -Wa,-muse-unaligned-vector-move)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        list(APPEND ZOLV_SIMD_FLAGS_windows -mstackrealign)
    endif()
endif()

function(zolv_simd_kernels target prefix)
    target_sources(${target} PRIVATE simd/${prefix}_scalar.cpp)
    if(NOT ZOLV_SIMD_X86)
        return()
    endif()
    target_compile_definitions(${target} PRIVATE ZOLV_SIMD_X86=1)
    foreach(level sse avx2 avx512)
        set(file simd/${prefix}_${level}.cpp)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            target_sources(${target} PRIVATE ${file})
            set_property(SOURCE ${file} APPEND PROPERTY COMPILE_OPTIONS
                         ${ZOLV_SIMD_FLAGS_${level}} ${ZOLV_SIMD_FLAGS_windows})
        endif()
    endforeach()
endfunction()
