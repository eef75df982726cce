# The packages users get, made by CPack from the install rules (cmake/Install.cmake):
#   Linux:   a Debian package and a tarball   cmake --build build/default --target package
#   Windows: a zip and an installer per build cmake --build --preset win32 --target package
# Both are made from the build at hand; packages come from builds without sanitizers.

set(CPACK_PACKAGE_VENDOR "The zolvEYE viewer developers")
# All four parts: CPack would drop the fourth, which the viewer's own version has.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the zolvEYE USB 3D depth camera")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZOLV_HOMEPAGE}")
# Sources go out through git archive; package_source, should anyone run it, must leave out the
# repository and every build folder of the working tree.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

if(WIN32)
    # zolvEYE-viewer-<version>-win32.zip (or win64): one folder holding the viewer, the stand-in
    # camera library beside it and how to replace the stand-in with the maker's library.
    # zolvEYE-viewer-<version>-win32-setup.exe (or win64): the same files installed for the user
    # who runs it (cmake/nsis/NSIS.template.in), made with Debian's nsis (makensis).
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_NAME zolvEYE-viewer)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
        # NSIS's 64-bit stubs: the installer is a 64-bit program, as what it installs.
        set(CPACK_NSIS_ZOLV_TARGET amd64-unicode)
        set(CPACK_NSIS_ZOLV_DLL_BITS "this 64-bit viewer needs the maker's 64-bit DLL")
        set(CPACK_NSIS_DISPLAY_NAME "zolvEYE viewer (64-bit)")
    else()
        set(CPACK_SYSTEM_NAME win32)
        set(CPACK_NSIS_ZOLV_TARGET x86-unicode)
        set(CPACK_NSIS_ZOLV_DLL_BITS "this 32-bit viewer needs the maker's 32-bit DLL")
        set(CPACK_NSIS_DISPLAY_NAME "zolvEYE viewer (32-bit)")
    endif()
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    # The installer: one folder and one entry in Apps & features for either build, so
    # installing the other build replaces the first rather than standing beside it.
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "zolvEYE viewer")
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "zolvEYE viewer")
    set(CPACK_RESOURCE_FILE_LICENSE ${zolv_dist}/LICENSE.txt)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/zolvEYE.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/zolvEYE.ico)
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zolv_copyright REGEX "^Copyright" LIMIT_COUNT 1)
    set(CPACK_NSIS_ZOLV_COPYRIGHT "${zolv_copyright}")
    list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
    # Per generator: the installer's file name, and its files straight in the install folder.
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/nsis/CPackGenerators.cmake)
    include(CPack)
    return()
endif()

# zolveye_<version>_<arch>.deb, installing under /usr, and zolveye-<version>-Linux-<cpu>.tar.gz,
# the same tree in one folder to unpack anywhere.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME zolveye)
set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Packages carry no debug information: the build's RelWithDebInfo files are stripped.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the viewer and the stand-in link come from dpkg-shlibdeps. Qt loads its window
# system plugin (xcb) at run time, where dpkg-shlibdeps cannot see it, and Qt's own package only
# recommends the plugins: without them the viewer cannot open a window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# CPack puts the summary above this as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The zolvEYE viewer shows the live depth image of a zolvEYE USB 3D camera,
coloured by distance and mirrored, with the camera library's tracking results
drawn over it: object boxes, the nearest point and the centre of each hand
joined by an arrow, and a trail of recent peaks. It also shows the frame rate,
a segmentation view and a raw view of the camera's samples.

The camera is reached through the maker's library, libzolvEYE_CAM.so. This
package ships a stand-in library that simulates a camera, so the viewer runs
without one; zolveye(1) and /usr/share/doc/zolveye/README.md say where the
maker's library goes and how to tell which library the viewer loaded.")

include(CPack)
