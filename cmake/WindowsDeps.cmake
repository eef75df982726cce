# The recording format's libraries for the Windows builds, which Debian does not ship for
# mingw-w64 (except zlib): all three are linked in, so the programs and DLLs still import
# system DLLs only.
#   zlib          libz-mingw-w64-dev's static libz.a
#   libpng        built here from Debian's source package (cmake/PngFromSource.cmake; the
#                 Windows script fetches it into build/deps with apt-get source)
#   nlohmann-json header-only: Debian's headers through a build-tree folder that holds nothing
#                 else, so the cross compiler never searches the host's /usr/include
# Defines PNG::PNG and nlohmann_json::nlohmann_json, as the host's find_package does, and
# ZOLV_WINDOWS_DEPS_FOUND when all three are there.
set(ZOLV_WINDOWS_DEPS_FOUND OFF)

include(${CMAKE_CURRENT_LIST_DIR}/PngFromSource.cmake)
set(ZOLV_JSON_HEADERS /usr/include/nlohmann CACHE PATH
    "nlohmann-json's header folder (Debian's nlohmann-json3-dev) for the Windows builds")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB)
if(NOT ZLIB_FOUND)
    message(STATUS "zlib for mingw-w64 not found (Debian: libz-mingw-w64-dev)")
    return()
endif()
if(NOT EXISTS ${ZOLV_JSON_HEADERS}/json.hpp)
    message(STATUS "nlohmann-json headers not found (ZOLV_JSON_HEADERS='${ZOLV_JSON_HEADERS}')")
    return()
endif()

zolv_png_from_source()
if(NOT ZOLV_PNG_FROM_SOURCE_FOUND)
    return()
endif()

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
