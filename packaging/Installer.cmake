# The installer of this build's architecture, beside the ZIP: build the target
# package_installer to get Quillmere-<version>-win64-setup.exe (or -win32-setup.exe). It is
# made from the ZIP itself, so it holds exactly what the ZIP holds. Included by
# CMakeLists.txt once the ZIP's target exists; uses arch, package_name, zip_file,
# source_zip_file and QUILL_LICENCE_TEXT from there.

find_program(QUILL_MAKENSIS makensis)

# The installer's version block needs four numbers.
set(QUILL_VERSION_FULL ${PROJECT_VERSION})
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        string(APPEND QUILL_VERSION_FULL ".0")
    endif()
endforeach()
string(REGEX REPLACE "^\\.+|\\.+$" "" QUILL_VERSION_FULL "${QUILL_VERSION_FULL}")

set(installer_file ${CMAKE_BINARY_DIR}/${package_name}-setup.exe)
set(installer_nsi ${CMAKE_CURRENT_SOURCE_DIR}/Quillmere.nsi)
set(installer_icon ${PROJECT_SOURCE_DIR}/resources/art/app.ico)

if(NOT QUILL_MAKENSIS)
    message(STATUS "package_installer cannot be built: makensis (Debian package nsis) is missing")
    add_custom_target(package_installer
                      COMMAND ${CMAKE_COMMAND} -E echo "package_installer: makensis is missing"
                      COMMAND ${CMAKE_COMMAND} -E false
                      VERBATIM)
    return()
endif()

add_custom_command(
    OUTPUT ${installer_file}
    COMMAND ${CMAKE_COMMAND} -DZIP_FILE=${zip_file} -DPACKAGE_NAME=${package_name}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installer -DVERSION=${QUILL_VERSION_FULL}
            -DARCH=${arch} -DNSI_FILE=${installer_nsi} -DICON_FILE=${installer_icon}
            -DMAKENSIS=${QUILL_MAKENSIS} -DOUT_FILE=${installer_file}
            "-DLICENCE_TEXT=${QUILL_LICENCE_TEXT}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/MakeInstaller.cmake
    DEPENDS ${zip_file} ${installer_nsi} ${installer_icon}
            ${CMAKE_CURRENT_SOURCE_DIR}/MakeInstaller.cmake
    COMMENT "Building ${package_name}-setup.exe"
    VERBATIM)
add_custom_target(package_installer DEPENDS ${installer_file} ${source_zip_file})

# For the installer tests.
set_property(GLOBAL PROPERTY QUILL_INSTALLER_FILE ${installer_file})
set_property(GLOBAL PROPERTY QUILL_PACKAGE_ZIP ${zip_file})
set_property(GLOBAL PROPERTY QUILL_PACKAGE_NAME ${package_name})
set_property(GLOBAL PROPERTY QUILL_VERSION_FULL ${QUILL_VERSION_FULL})
