# libpng built here from Debian's source package (libpng1.6), with the package's own prebuilt
# configuration header: the Windows builds need it (Debian has no libpng for mingw-w64) and the
# fuzz build wants it compiled with the fuzzer's instrumentation, so the PNG harness sees inside
# the decoder. One copy of the source serves both: the scripts fetch it once into build/deps
# (scripts/lib.sh, png_source), where ZOLV_PNG_SOURCE_DIR finds it by default.
#   zolv_png_from_source()  defines PNG::PNG (zlib from ZLIB::ZLIB, which the caller finds);
#                           sets ZOLV_PNG_FROM_SOURCE_FOUND when the source is there.
set(ZOLV_PNG_FROM_SOURCE_FOUND OFF)

if(NOT ZOLV_PNG_SOURCE_DIR)
    file(GLOB zolv_png_found LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/build/deps/libpng1.6-*)
    list(SORT zolv_png_found COMPARE NATURAL ORDER DESCENDING)
    set(zolv_png_default "")
    foreach(dir IN LISTS zolv_png_found)
        if(EXISTS ${dir}/png.c)
            set(zolv_png_default ${dir})
            break()
        endif()
    endforeach()
    set(ZOLV_PNG_SOURCE_DIR "${zolv_png_default}" CACHE PATH
        "libpng's source (Debian's libpng1.6 source package), built with the program" FORCE)
endif()

# C is enabled here, at the including directory's scope: a function cannot enable a language.
if(EXISTS ${ZOLV_PNG_SOURCE_DIR}/png.c)
    enable_language(C)
endif()

function(zolv_png_from_source)
    if(NOT EXISTS ${ZOLV_PNG_SOURCE_DIR}/png.c OR
       NOT EXISTS ${ZOLV_PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt)
        message(STATUS "libpng source not found (ZOLV_PNG_SOURCE_DIR='${ZOLV_PNG_SOURCE_DIR}'; "
                       "scripts/lib.sh's png_source fetches it with apt-get source libpng1.6)")
        return()
    endif()
    # Only libpng's public headers are seen by our code: png.h, pngconf.h and the
    # configuration.
    set(include_dir ${CMAKE_BINARY_DIR}/deps/png-include)
    foreach(header png.h pngconf.h)
        configure_file(${ZOLV_PNG_SOURCE_DIR}/${header} ${include_dir}/${header} COPYONLY)
    endforeach()
    configure_file(${ZOLV_PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt
                   ${include_dir}/pnglibconf.h COPYONLY)
    set(sources png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
        pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
    list(TRANSFORM sources PREPEND ${ZOLV_PNG_SOURCE_DIR}/)
    add_library(zolv_libpng STATIC ${sources})
    target_include_directories(zolv_libpng SYSTEM PUBLIC ${include_dir})
    target_include_directories(zolv_libpng PRIVATE ${ZOLV_PNG_SOURCE_DIR})
    # Its own code, its own warnings: not ours to fix.
    target_compile_options(zolv_libpng PRIVATE -w)
    set_target_properties(zolv_libpng PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(zolv_libpng PUBLIC ZLIB::ZLIB)
    add_library(PNG::PNG ALIAS zolv_libpng)
    set(ZOLV_PNG_FROM_SOURCE_FOUND ON PARENT_SCOPE)
endfunction()
