# Read by CPack once per generator (CPACK_PROJECT_CONFIG_FILE): the installer is
# <package>-setup.exe and lays its files straight into the install folder, where the zip keeps
# them in one folder of the package's name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
