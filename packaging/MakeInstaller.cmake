# Builds the installer from the portable package: the ZIP is unpacked, and the installer
# installs exactly its files and its uninstaller removes exactly those. Run with cmake -P by
# the package_installer target (and by the installer tests, for an older version).
#
# In:  ZIP_FILE, PACKAGE_NAME (the ZIP's top folder), WORK_DIR, VERSION (four numbers),
#      ARCH (win64 or win32), NSI_FILE, ICON_FILE, MAKENSIS, OUT_FILE,
#      LICENCE_TEXT (Quillmere's own licence sentence).

foreach(var ZIP_FILE PACKAGE_NAME WORK_DIR VERSION ARCH NSI_FILE ICON_FILE MAKENSIS OUT_FILE)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "package_installer: ${var} is not given")
    endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "package_installer: the version ${VERSION} is not four numbers")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP_FILE}"
                WORKING_DIRECTORY "${WORK_DIR}/unpacked" RESULT_VARIABLE result)
set(stage "${WORK_DIR}/unpacked/${PACKAGE_NAME}")
if(NOT result EQUAL 0 OR NOT EXISTS "${stage}/Quillmere.exe")
    message(FATAL_ERROR "package_installer: ${ZIP_FILE} does not unpack to ${PACKAGE_NAME}/Quillmere.exe")
endif()

# The install and uninstall commands, folder by folder.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(SORT files)
set(install_commands "")
set(uninstall_commands "")
set(folders "")
set(current_folder "-")
foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" win_file "${file}")
    string(REPLACE "/" "\\" win_folder "${folder}")
    if(NOT folder STREQUAL current_folder)
        set(current_folder "${folder}")
        if(folder STREQUAL "")
            string(APPEND install_commands "SetOutPath \"$INSTDIR\"\n")
        else()
            string(APPEND install_commands "SetOutPath \"$INSTDIR\\${win_folder}\"\n")
            # Every folder on the way, for the uninstaller to remove when empty.
            set(part "${folder}")
            while(NOT part STREQUAL "")
                list(APPEND folders "${part}")
                get_filename_component(part "${part}" DIRECTORY)
            endwhile()
        endif()
    endif()
    string(APPEND install_commands "File \"${stage}/${file}\"\n")
    string(APPEND uninstall_commands "Delete \"$INSTDIR\\${win_file}\"\n")
endforeach()
# Deepest folders first.
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" win_folder "${folder}")
    string(APPEND uninstall_commands "RMDir \"$INSTDIR\\${win_folder}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/files.nsh" "${install_commands}")
file(WRITE "${WORK_DIR}/unfiles.nsh" "${uninstall_commands}")

# The licence page: Quillmere's own terms, then the encoder's notice and its licence, as the
# package holds them.
file(GLOB_RECURSE notice LIST_DIRECTORIES false "${stage}/*/NOTICE.txt")
file(GLOB_RECURSE gpl LIST_DIRECTORIES false "${stage}/*/COPYING.GPLv2.txt")
list(LENGTH notice notice_count)
list(LENGTH gpl gpl_count)
if(NOT notice_count EQUAL 1 OR NOT gpl_count EQUAL 1)
    message(FATAL_ERROR "package_installer: the package must hold one NOTICE.txt and one COPYING.GPLv2.txt")
endif()
file(READ "${notice}" notice_text)
file(READ "${gpl}" gpl_text)
set(licence "Quillmere (Quillmere.exe and the sound): Copyright (C) Orbelund. ${LICENCE_TEXT}\n\n")
string(APPEND licence "${notice_text}\n\n${gpl_text}")
string(REPLACE "\r\n" "\n" licence "${licence}")
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE "${WORK_DIR}/licence.txt" "${licence}")

file(REMOVE "${OUT_FILE}")
execute_process(
    COMMAND "${MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8 "-DVERSION=${VERSION}" "-DARCH=${ARCH}"
            "-DFILES_NSH=${WORK_DIR}/files.nsh" "-DUNFILES_NSH=${WORK_DIR}/unfiles.nsh"
            "-DLICENCE_FILE=${WORK_DIR}/licence.txt" "-DICON_FILE=${ICON_FILE}"
            "-DOUT_FILE=${OUT_FILE}" "${NSI_FILE}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUT_FILE}")
    file(REMOVE "${OUT_FILE}")
    message(FATAL_ERROR "package_installer: makensis failed (${result})")
endif()
file(SIZE "${OUT_FILE}" size)
math(EXPR size_kb "${size} / 1024")
message(STATUS "package_installer: wrote ${OUT_FILE} (${size_kb} KB)")
