# The real FFmpeg that the encoder front-end runs: fetched from npm by scripts/fetch-ffmpeg.sh,
# checked against third_party/ffmpeg/SHA256SUMS and staged with its licence texts.
#
# quill_stage_bundled_ffmpeg(<dest-dir>)
#   Adds the target quill_bundled_ffmpeg (part of ALL), which stages the build of the target
#   architecture (x64 for a 64-bit build, ia32 for a 32-bit one) into <dest-dir>. With
#   QUILL_BUNDLE_FFMPEG=OFF nothing is fetched and no target is added.

option(QUILL_BUNDLE_FFMPEG "Fetch, check and stage the Windows FFmpeg build the program runs" ON)

function(quill_stage_bundled_ffmpeg dest)
    if(NOT QUILL_BUNDLE_FFMPEG)
        message(STATUS "QUILL_BUNDLE_FFMPEG is OFF: the real encoder is not fetched; "
                       "put an ffmpeg.exe into ${dest} to run conversions")
        return()
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(arch x64)
    else()
        set(arch ia32)
    endif()
    find_program(QUILL_BASH bash REQUIRED)
    set(third_party ${PROJECT_SOURCE_DIR}/third_party/ffmpeg)
    add_custom_command(
        OUTPUT ${dest}/ffmpeg.exe ${dest}/COPYING.GPLv3.txt ${dest}/NOTICE.txt
        COMMAND ${QUILL_BASH} ${PROJECT_SOURCE_DIR}/scripts/fetch-ffmpeg.sh ${arch} ${dest}
        DEPENDS ${PROJECT_SOURCE_DIR}/scripts/fetch-ffmpeg.sh ${third_party}/SHA256SUMS
                ${third_party}/COPYING.GPLv3.txt ${third_party}/NOTICE.txt
        COMMENT "Fetching, checking and staging FFmpeg (${arch}) into ${dest}"
        VERBATIM)
    add_custom_target(quill_bundled_ffmpeg ALL DEPENDS ${dest}/ffmpeg.exe)
endfunction()
