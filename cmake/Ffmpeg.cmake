# The FFmpeg that Quillmere runs as ffmpeg\ffmpeg.exe: built from Debian's source packages by
# scripts/build-ffmpeg.sh and staged, with its licence texts, by scripts/stage-ffmpeg.sh, which
# keeps each build in a cache outside the build tree (so only the first build on a machine
# spends minutes on it).
#
# quill_stage_bundled_ffmpeg(<dest-dir>)
#   Adds the target quill_bundled_ffmpeg, which stages the build of the target architecture
#   (x86_64 for a 64-bit build, i686 for a 32-bit one) into <dest-dir>. The 64-bit encoder,
#   which the tests run, is part of ALL (the global property QUILL_FFMPEG_IN_ALL says so); the
#   32-bit one is built only for the 32-bit package. With QUILL_BUNDLE_FFMPEG=OFF nothing is
#   built and no target is added.
#
# quill_stage_ffmpeg_source(<dest-dir>)
#   Adds the target quill_ffmpeg_source (not part of ALL), which stages the encoder's
#   corresponding source (Debian's source packages, the build scripts, the configure lines)
#   into <dest-dir>. Sets QUILL_FFMPEG_SOURCE_FILES in the caller to the files it makes.

option(QUILL_BUNDLE_FFMPEG "Build (or take from the cache) and stage the Windows FFmpeg" ON)

function(quill_ffmpeg_arch out)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(${out} x86_64 PARENT_SCOPE)
    else()
        set(${out} i686 PARENT_SCOPE)
    endif()
endfunction()

set(QUILL_FFMPEG_SCRIPT_DEPENDS
    ${PROJECT_SOURCE_DIR}/scripts/stage-ffmpeg.sh ${PROJECT_SOURCE_DIR}/scripts/build-ffmpeg.sh
    ${PROJECT_SOURCE_DIR}/third_party/ffmpeg/SHA256SUMS)

function(quill_stage_bundled_ffmpeg dest)
    if(NOT QUILL_BUNDLE_FFMPEG)
        message(STATUS "QUILL_BUNDLE_FFMPEG is OFF: the real encoder is not built; "
                       "put an ffmpeg.exe into ${dest} to run conversions")
        return()
    endif()
    quill_ffmpeg_arch(arch)
    find_program(QUILL_BASH bash REQUIRED)
    set(third_party ${PROJECT_SOURCE_DIR}/third_party/ffmpeg)
    add_custom_command(
        OUTPUT ${dest}/ffmpeg.exe ${dest}/COPYING.GPLv2.txt ${dest}/NOTICE.txt
        COMMAND ${QUILL_BASH} ${PROJECT_SOURCE_DIR}/scripts/stage-ffmpeg.sh encoder ${arch} ${dest}
        DEPENDS ${QUILL_FFMPEG_SCRIPT_DEPENDS} ${third_party}/COPYING.GPLv2.txt
                ${third_party}/NOTICE.txt
        COMMENT "Staging FFmpeg (${arch}) into ${dest}; the first build on a machine takes long"
        VERBATIM USES_TERMINAL)
    if(arch STREQUAL x86_64)
        add_custom_target(quill_bundled_ffmpeg ALL DEPENDS ${dest}/ffmpeg.exe)
        set_property(GLOBAL PROPERTY QUILL_FFMPEG_IN_ALL ON)
    else()
        add_custom_target(quill_bundled_ffmpeg DEPENDS ${dest}/ffmpeg.exe)
    endif()
endfunction()

function(quill_stage_ffmpeg_source dest)
    quill_ffmpeg_arch(arch)
    find_program(QUILL_BASH bash REQUIRED)
    set(files "")
    file(STRINGS ${PROJECT_SOURCE_DIR}/third_party/ffmpeg/SHA256SUMS lines REGEX "^[0-9a-f]+ ")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[0-9a-f]+ +\\*?" "" name "${line}")
        list(APPEND files ${dest}/${name})
    endforeach()
    list(APPEND files ${dest}/build-ffmpeg.sh ${dest}/stage-ffmpeg.sh ${dest}/SHA256SUMS
         ${dest}/configure-${arch}.txt ${dest}/README.txt)
    add_custom_command(
        OUTPUT ${files}
        COMMAND ${QUILL_BASH} ${PROJECT_SOURCE_DIR}/scripts/stage-ffmpeg.sh source ${arch} ${dest}
        DEPENDS ${QUILL_FFMPEG_SCRIPT_DEPENDS} ${PROJECT_SOURCE_DIR}/third_party/ffmpeg/SOURCE.txt
        COMMENT "Staging the source of FFmpeg (${arch}) into ${dest}"
        VERBATIM USES_TERMINAL)
    add_custom_target(quill_ffmpeg_source DEPENDS ${files})
    set(QUILL_FFMPEG_SOURCE_FILES ${files} PARENT_SCOPE)
endfunction()
