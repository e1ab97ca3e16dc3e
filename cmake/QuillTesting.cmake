# Helpers that register tests with CTest.
#
# QUILL_WINE_LOADER is the Wine loader that runs this build's programs: wine64 for a 64-bit
# build, the 32-bit loader wine (from wine32:i386) for a 32-bit one. scripts/wine-env.sh reads
# it from this build's CMakeCache.txt, so every script that runs a test program finds it there.
#
# quill_add_wine_test(NAME <name> TARGET <exe target> [ARGS ...] [TIMEOUT <s>])
#   Runs a cross-built Windows executable under Wine through scripts/wine-run.sh,
#   which picks the test Wine prefix and the virtual display prepared by scripts/test.sh.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(QUILL_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "Wine loader for this build's programs")
    else()
        set(QUILL_WINE_LOADER /usr/lib/wine/wine CACHE FILEPATH "Wine loader for this build's programs")
    endif()
endif()

function(quill_add_wine_test)
    cmake_parse_arguments(T "" "NAME;TARGET;TIMEOUT" "ARGS" ${ARGV})
    if(NOT QUILL_WINE_TESTS)
        return()
    endif()
    add_test(NAME ${T_NAME}
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
    if(T_TIMEOUT)
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    endif()
    # Wine tests share one prefix and one display: run them one at a time.
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK wineprefix)
endfunction()
