# Lays out one portable package and zips it. Run with cmake -P by the package_zip target.
#
# In:  STAGE_DIR, PACKAGE_NAME, ZIP_FILE, ZIP_PROGRAM, MACHINE (PE machine type, hex),
#      APP_EXE, ENCODER_DIR, SOUND_FILE, README_FILE, LICENCE_FILE
#      (may be empty), OBJCOPY, DEBUG_DIR (receives the debug files of the stripped programs).

function(require_file path what)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        message(FATAL_ERROR "package_zip: ${what} is missing (${path})")
    endif()
endfunction()

# A text file for Windows readers: CR LF line ends.
function(copy_text from to)
    file(READ "${from}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${to}" "${text}")
endfunction()

# Fails unless the executable is a PE image for the package's machine type.
function(check_machine path)
    file(READ "${path}" dos_header LIMIT 64 HEX)
    string(SUBSTRING "${dos_header}" 0 4 magic)
    string(SUBSTRING "${dos_header}" 120 8 offset_hex)
    if(NOT magic STREQUAL "4d5a")
        message(FATAL_ERROR "package_zip: ${path} is not a Windows executable")
    endif()
    # e_lfanew is little-endian.
    string(SUBSTRING "${offset_hex}" 6 2 b3)
    string(SUBSTRING "${offset_hex}" 4 2 b2)
    string(SUBSTRING "${offset_hex}" 2 2 b1)
    string(SUBSTRING "${offset_hex}" 0 2 b0)
    math(EXPR pe_offset "0x${b3}${b2}${b1}${b0}")
    file(READ "${path}" pe_header OFFSET ${pe_offset} LIMIT 6 HEX)
    string(SUBSTRING "${pe_header}" 0 8 signature)
    string(SUBSTRING "${pe_header}" 10 2 m1)
    string(SUBSTRING "${pe_header}" 8 2 m0)
    if(NOT signature STREQUAL "50450000" OR NOT "${m1}${m0}" STREQUAL "${MACHINE}")
        message(FATAL_ERROR "package_zip: ${path} is built for machine 0x${m1}${m0}, "
                            "this package is for 0x${MACHINE}")
    endif()
endfunction()

require_file("${APP_EXE}" "Quillmere.exe")
require_file("${ENCODER_DIR}/ffmpeg.exe"
             "the encoder (build with QUILL_BUNDLE_FFMPEG=ON, or put it there)")
require_file("${ENCODER_DIR}/COPYING.GPLv2.txt" "the licence of the encoder")
require_file("${ENCODER_DIR}/NOTICE.txt" "the notice of the encoder")
require_file("${SOUND_FILE}" "the completion sound")
require_file("${README_FILE}" "the readme")

file(READ "${SOUND_FILE}" wave_header LIMIT 12 HEX)
if(NOT wave_header MATCHES "^52494646........57415645$")
    message(FATAL_ERROR "package_zip: ${SOUND_FILE} is not a WAVE file")
endif()

# Copies a program into the package without its debug information, which goes into
# DEBUG_DIR/<name>.debug; the stripped copy names that file, so a debugger finds it.
function(copy_stripped from to)
    get_filename_component(name "${to}" NAME)
    set(debug_file "${DEBUG_DIR}/${name}.debug")
    file(MAKE_DIRECTORY "${DEBUG_DIR}")
    execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${from}" "${debug_file}"
                    RESULT_VARIABLE result)
    if(result EQUAL 0)
        execute_process(COMMAND "${OBJCOPY}" --strip-all "--add-gnu-debuglink=${name}.debug"
                                "${from}" "${to}"
                        WORKING_DIRECTORY "${DEBUG_DIR}" RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "package_zip: objcopy could not strip ${from} (${result})")
    endif()
endfunction()

set(root "${STAGE_DIR}/${PACKAGE_NAME}")
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${root}/ffmpeg" "${root}/sound")
copy_stripped("${APP_EXE}" "${root}/Quillmere.exe")
file(COPY_FILE "${ENCODER_DIR}/ffmpeg.exe" "${root}/ffmpeg/ffmpeg.exe")
copy_text("${ENCODER_DIR}/COPYING.GPLv2.txt" "${root}/ffmpeg/COPYING.GPLv2.txt")
copy_text("${ENCODER_DIR}/NOTICE.txt" "${root}/ffmpeg/NOTICE.txt")
file(COPY_FILE "${SOUND_FILE}" "${root}/sound/music-box-big-daddy.wav")
copy_text("${README_FILE}" "${root}/README.txt")
if(LICENCE_FILE)
    copy_text("${LICENCE_FILE}" "${root}/LICENSE.txt")
endif()

foreach(exe Quillmere.exe ffmpeg/ffmpeg.exe)
    check_machine("${root}/${exe}")
endforeach()

file(REMOVE "${ZIP_FILE}")
execute_process(COMMAND "${ZIP_PROGRAM}" -q -r -X "${ZIP_FILE}" "${PACKAGE_NAME}"
                WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${ZIP_FILE}")
    message(FATAL_ERROR "package_zip: zip failed (${result})")
endif()
message(STATUS "package_zip: wrote ${ZIP_FILE}")
