# What `cmake --install` lays out, and so what the packages hold.
#
# Linux, under any prefix (the Debian package uses /usr; the tarball is the same tree):
#   bin/zolveye                             relative link to the viewer: starts it from a PATH
#   libexec/zolveye/zolvEYE3DUSB_Sample     the viewer, in a folder of its own
#   libexec/zolveye/libzolvEYE_CAM.so       the stand-in camera, where the viewer looks first
#   share/applications/org.zolveye.viewer.desktop, share/metainfo/org.zolveye.viewer.metainfo.xml
#   share/icons/hicolor/NxN/apps/org.zolveye.viewer.png
#   share/man/man1/zolveye.1.gz
#   share/doc/zolveye/README.md, depth-legend.png, copyright (the licence), changelog.gz
# The viewer finds its folder through /proc/self/exe, which names the real file behind the link,
# so the stand-in beside it is found however the viewer was started. Every path is relative to
# the prefix and the link is relative too: the tree can be moved, and it runs read-only. Nothing
# is written outside the prefix (menus and icon caches pick new files up by themselves, or
# through dpkg's triggers).
# The private folder is libexec/, where the file system hierarchy puts a program's internal
# executables: lintian asks for it, and a library directly below lib/ would make CPack add
# maintainer scripts that run ldconfig, which never looks into a program's private folder.
#
# Windows (the zip): the .exe, the stand-in DLL beside it, README.txt and LICENSE.txt, all in
# one folder.

# The project's site, and where software centres find a screenshot of the viewer.
set(ZOLV_HOMEPAGE "https://zolveye.example/" CACHE STRING "The project's web site")
set(ZOLV_SCREENSHOT_URL "${ZOLV_HOMEPAGE}screenshots/viewer.png"
    CACHE STRING "A screenshot of the viewer (docs/screenshots/viewer.png, published)")
set(ZOLV_LEGEND_URL "${ZOLV_HOMEPAGE}screenshots/depth-legend.png"
    CACHE STRING "The depth legend (docs/depth-legend.png, published)")
# The release this version is: the changelog and the AppStream file give its date.
set(ZOLV_RELEASE_DATE 2026-12-15)
set(ZOLV_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
# Who answers for the packages (the changelog, the copyright file, the Debian control file).
set(CPACK_PACKAGE_CONTACT "The zolvEYE viewer developers <packages@zolveye.example>"
    CACHE STRING "Maintainer of the packages: name <address>")

set(zolv_dist ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${zolv_dist} ${zolv_dist}/gz)

if(WIN32)
    # Texts for Windows users with Windows line ends, so that any editor shows them right.
    configure_file(${PROJECT_SOURCE_DIR}/res/README-windows.txt ${zolv_dist}/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zolv_dist}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(TARGETS zolvEYE3DUSB_Sample zolvEYE_CAM RUNTIME DESTINATION .)
    install(FILES ${zolv_dist}/README.txt ${zolv_dist}/LICENSE.txt DESTINATION .)
    return()
endif()

set(ZOLV_PRIVATE_DIR libexec/zolveye)
set(ZOLV_DOC_DIR share/doc/zolveye)

install(TARGETS zolvEYE3DUSB_Sample RUNTIME DESTINATION ${ZOLV_PRIVATE_DIR})
# A library is read, not run: no execute bits.
install(TARGETS zolvEYE_CAM LIBRARY DESTINATION ${ZOLV_PRIVATE_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The launcher: made in the build tree and installed as the link it is.
file(CREATE_LINK ../${ZOLV_PRIVATE_DIR}/zolvEYE3DUSB_Sample ${zolv_dist}/zolveye SYMBOLIC)
install(PROGRAMS ${zolv_dist}/zolveye DESTINATION bin)

install(FILES ${PROJECT_SOURCE_DIR}/res/linux/${ZOLV_APP_ID}.desktop
        DESTINATION share/applications)
configure_file(${PROJECT_SOURCE_DIR}/res/linux/${ZOLV_APP_ID}.metainfo.xml.in
               ${zolv_dist}/${ZOLV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${zolv_dist}/${ZOLV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The icon theme's sizes are committed (res/make_icon.sh draws them); 128 is the window's icon.
foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${PROJECT_SOURCE_DIR}/res/icons/zolvEYE_${size}.png)
    if(size EQUAL 128)
        set(icon ${PROJECT_SOURCE_DIR}/res/zolvEYE.png)
    endif()
    install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME ${ZOLV_APP_ID}.png)
endforeach()

# The licence in the form Debian reads (also plain enough for anyone): the LICENSE file's
# copyright line and text as a Format 1.0 copyright file.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zolv_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" zolv_copyright_line "${zolv_license}")
set(ZOLV_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" zolv_license_body "${zolv_license}")
string(STRIP "${zolv_license_body}" zolv_license_body)
string(REPLACE "\n\n" "\n.\n" zolv_license_body "${zolv_license_body}")
string(REPLACE "\n" "\n " ZOLV_LICENSE_TEXT " ${zolv_license_body}")
configure_file(${PROJECT_SOURCE_DIR}/res/linux/copyright.in ${zolv_dist}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/linux/changelog.in ${zolv_dist}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/linux/zolveye.1.in ${zolv_dist}/zolveye.1.configured @ONLY)

# The depth legend from the viewer's own palette: the picture for the user's guide, and its
# colour bands written into the manual page.
add_custom_command(OUTPUT ${zolv_dist}/depth-legend.png ${zolv_dist}/depth-legend.roff
    COMMAND depth_legend ${zolv_dist}/depth-legend.png ${zolv_dist}/depth-legend.roff
    DEPENDS depth_legend
    COMMENT "Drawing the depth legend" VERBATIM)
add_custom_command(OUTPUT ${zolv_dist}/zolveye.1
    COMMAND ${CMAKE_COMMAND} -DIN=${zolv_dist}/zolveye.1.configured
            -DBANDS=${zolv_dist}/depth-legend.roff -DOUT=${zolv_dist}/zolveye.1
            -P ${PROJECT_SOURCE_DIR}/cmake/InsertDepthBands.cmake
    DEPENDS ${zolv_dist}/zolveye.1.configured ${zolv_dist}/depth-legend.roff
            ${PROJECT_SOURCE_DIR}/cmake/InsertDepthBands.cmake
    COMMENT "Writing the depth colours into the manual page" VERBATIM)

# The manual page and the changelog compressed as Debian wants them: gzip -9, without the
# name and time of the uncompressed file, so every build gives the same bytes.
find_program(ZOLV_GZIP gzip REQUIRED)
set(zolv_gzipped)
foreach(file zolveye.1 changelog)
    add_custom_command(OUTPUT ${zolv_dist}/${file}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${zolv_dist}/${file} ${zolv_dist}/gz/${file}
        COMMAND ${ZOLV_GZIP} -9nf ${zolv_dist}/gz/${file}
        COMMAND ${CMAKE_COMMAND} -E rename ${zolv_dist}/gz/${file}.gz ${zolv_dist}/${file}.gz
        DEPENDS ${zolv_dist}/${file}
        COMMENT "Compressing ${file}" VERBATIM)
    list(APPEND zolv_gzipped ${zolv_dist}/${file}.gz)
endforeach()
# Built with the viewer, so that the install rules always find them.
add_custom_target(zolv_dist_files ALL DEPENDS ${zolv_gzipped} ${zolv_dist}/depth-legend.png)

install(FILES ${zolv_dist}/zolveye.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${zolv_dist}/copyright ${zolv_dist}/changelog.gz
        ${zolv_dist}/depth-legend.png DESTINATION ${ZOLV_DOC_DIR})
