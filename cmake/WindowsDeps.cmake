# The recording format's libraries for the Windows builds, which Debian does not ship for
# mingw-w64 (except zlib): all three are linked in, so the programs and DLLs still import
# system DLLs only.
#   zlib          libz-mingw-w64-dev's static libz.a
#   libpng        built here from Debian's source package (ZOLV_PNG_SOURCE_DIR; the Windows
#                 script fetches it into build/deps with apt-get source), with the package's
#                 own prebuilt configuration header
#   nlohmann-json header-only: Debian's headers through a build-tree folder that holds nothing
#                 else, so the cross compiler never searches the host's /usr/include
# Defines PNG::PNG and nlohmann_json::nlohmann_json, as the host's find_package does, and
# ZOLV_WINDOWS_DEPS_FOUND when all three are there.
set(ZOLV_WINDOWS_DEPS_FOUND OFF)

if(NOT ZOLV_PNG_SOURCE_DIR)
    # Where scripts/test_windows.sh unpacks it.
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
        "libpng's source (Debian's libpng1.6 source package) for the Windows builds" FORCE)
endif()
set(ZOLV_JSON_HEADERS /usr/include/nlohmann CACHE PATH
    "nlohmann-json's header folder (Debian's nlohmann-json3-dev) for the Windows builds")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB)
if(NOT ZLIB_FOUND)
    message(STATUS "zlib for mingw-w64 not found (Debian: libz-mingw-w64-dev)")
    return()
endif()
if(NOT EXISTS ${ZOLV_PNG_SOURCE_DIR}/png.c OR
   NOT EXISTS ${ZOLV_PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt)
    message(STATUS "libpng source not found (ZOLV_PNG_SOURCE_DIR='${ZOLV_PNG_SOURCE_DIR}'; "
                   "scripts/test_windows.sh fetches it with apt-get source libpng1.6)")
    return()
endif()
if(NOT EXISTS ${ZOLV_JSON_HEADERS}/json.hpp)
    message(STATUS "nlohmann-json headers not found (ZOLV_JSON_HEADERS='${ZOLV_JSON_HEADERS}')")
    return()
endif()

enable_language(C)

# Only libpng's public headers are seen by our code: png.h, pngconf.h and the configuration.
set(zolv_png_include ${CMAKE_BINARY_DIR}/deps/png-include)
foreach(header png.h pngconf.h)
    configure_file(${ZOLV_PNG_SOURCE_DIR}/${header} ${zolv_png_include}/${header} COPYONLY)
endforeach()
configure_file(${ZOLV_PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt
               ${zolv_png_include}/pnglibconf.h COPYONLY)
set(zolv_png_sources png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM zolv_png_sources PREPEND ${ZOLV_PNG_SOURCE_DIR}/)
add_library(zolv_libpng STATIC ${zolv_png_sources})
target_include_directories(zolv_libpng SYSTEM PUBLIC ${zolv_png_include})
target_include_directories(zolv_libpng PRIVATE ${ZOLV_PNG_SOURCE_DIR})
# Its own code, its own warnings: not ours to fix.
target_compile_options(zolv_libpng PRIVATE -w)
target_link_libraries(zolv_libpng PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS zolv_libpng)

set(zolv_json_include ${CMAKE_BINARY_DIR}/deps/json-include)
file(MAKE_DIRECTORY ${zolv_json_include})
if(NOT EXISTS ${zolv_json_include}/nlohmann)
    file(CREATE_LINK ${ZOLV_JSON_HEADERS} ${zolv_json_include}/nlohmann SYMBOLIC)
endif()
add_library(zolv_json INTERFACE)
target_include_directories(zolv_json SYSTEM INTERFACE ${zolv_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS zolv_json)

message(STATUS "Recording libraries: libpng from ${ZOLV_PNG_SOURCE_DIR}, zlib ${ZLIB_LIBRARIES}, "
               "nlohmann-json from ${ZOLV_JSON_HEADERS}")
set(ZOLV_WINDOWS_DEPS_FOUND ON)
