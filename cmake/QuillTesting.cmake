# Helpers that register tests with CTest.
#
# quill_add_wine_test(NAME <name> TARGET <exe target> [ARGS ...] [TIMEOUT <s>])
#   Runs a cross-built Windows executable under wine64 through scripts/wine-run.sh,
#   which picks the test Wine prefix and the virtual display prepared by scripts/test.sh.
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
