# The export lists of every library that takes the maker's library's place (the stand-in, the
# recorder, the test libraries), written at configure time from the one list of entries
# (camera/CameraEntries.h): the .def file of the DLL and the version script of the shared object.
set(zolv_entries_header ${PROJECT_SOURCE_DIR}/camera/CameraEntries.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${zolv_entries_header})
# Each entry's line begins with X(result, name, ...; read whole, since the lines end in a
# backslash, which a list of lines would take for an escape.
file(READ ${zolv_entries_header} zolv_entries_text)
string(REGEX MATCHALL "\n[ \t]*X\\([^,\n]+,[ \t]*[A-Za-z_][A-Za-z0-9_]*," zolv_entry_heads
       "${zolv_entries_text}")
set(ZOLV_CAMERA_ENTRY_NAMES "")
foreach(head IN LISTS zolv_entry_heads)
    string(REGEX REPLACE ".*,[ \t]*([A-Za-z_][A-Za-z0-9_]*),$" "\\1" name "${head}")
    list(APPEND ZOLV_CAMERA_ENTRY_NAMES ${name})
endforeach()
list(LENGTH ZOLV_CAMERA_ENTRY_NAMES zolv_entry_count)
if(zolv_entry_count LESS 1)
    message(FATAL_ERROR "${zolv_entries_header}: no entry found")
endif()

set(zolv_def ";; The camera library's entries, undecorated, and nothing else (made from\n")
string(APPEND zolv_def ";; camera/CameraEntries.h).\nLIBRARY zolvEYE_CAM.dll\nEXPORTS\n")
set(zolv_map "/* The camera library's entries and nothing else (made from camera/CameraEntries.h). */\n")
string(APPEND zolv_map "{\n  global:\n")
foreach(name IN LISTS ZOLV_CAMERA_ENTRY_NAMES)
    string(APPEND zolv_def "    ${name}\n")
    string(APPEND zolv_map "    ${name};\n")
endforeach()
string(APPEND zolv_map "  local:\n    *;\n};\n")
set(ZOLV_CAMERA_DEF ${CMAKE_BINARY_DIR}/camera-entries/zolvEYE_CAM.def)
set(ZOLV_CAMERA_EXPORTS_MAP ${CMAKE_BINARY_DIR}/camera-entries/exports.map)
file(CONFIGURE OUTPUT ${ZOLV_CAMERA_DEF} CONTENT "${zolv_def}")
file(CONFIGURE OUTPUT ${ZOLV_CAMERA_EXPORTS_MAP} CONTENT "${zolv_map}")

# zolv_camera_library_exports(target [extra_name...]): target exports exactly the camera
# library's entries and the extra names given (C names, undecorated), and links nothing it does
# not name (system DLLs only on Windows). An entry the list names and the library lacks fails
# the link.
function(zolv_camera_library_exports target)
    set(def ${ZOLV_CAMERA_DEF})
    set(map ${ZOLV_CAMERA_EXPORTS_MAP})
    if(ARGN)
        # The shared lists with the extra names added, in files of the target's own.
        set(def ${CMAKE_BINARY_DIR}/camera-entries/${target}.def)
        set(map ${CMAKE_BINARY_DIR}/camera-entries/${target}.map)
        set(def_text "${zolv_def}")
        set(map_text "${zolv_map}")
        foreach(name IN LISTS ARGN)
            string(APPEND def_text "    ${name}\n")
            string(REPLACE "  local:" "    ${name};\n  local:" map_text "${map_text}")
        endforeach()
        file(CONFIGURE OUTPUT ${def} CONTENT "${def_text}")
        file(CONFIGURE OUTPUT ${map} CONTENT "${map_text}")
    endif()
    if(WIN32)
        target_sources(${target} PRIVATE ${def})
        set_target_properties(${target} PROPERTIES PREFIX "")
        # Under __stdcall (ZOLV_CAMERA_STDCALL) the .def names bind to the decorated symbols.
        target_link_options(${target} PRIVATE
            -Wl,--no-undefined -Wl,--exclude-all-symbols -Wl,--enable-stdcall-fixup)
    else()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${map}
            -Wl,--no-undefined
            -Wl,--no-undefined-version)
    endif()
endfunction()
