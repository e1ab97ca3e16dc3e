# Import libraries that load their DLL at the first call of one of its routines instead of
# at the program's start (MinGW's delay-load helper does the loading). For DLLs that only a
# button or the end of a batch needs: the open-file dialog pulls in comdlg32 with the printer
# spooler, PlaySound winmm with the audio compression manager, the accessibility answers
# oleacc. Each costs the start of the program tens of milliseconds under Wine.
#
#   quill_delay_import(<target name> <dll> <export>...)
# Exports are written with their 32-bit stdcall decoration (Name@bytes); the 64-bit library
# drops it. Makes an imported library <target name> to link instead of the plain one; link it
# before the plain one (the first library that defines a routine supplies it).

get_filename_component(_quill_compiler_name ${CMAKE_CXX_COMPILER} NAME)
string(REGEX REPLACE "g\\+\\+.*$" "" _quill_tool_prefix ${_quill_compiler_name})
find_program(QUILL_DLLTOOL NAMES ${_quill_tool_prefix}dlltool dlltool REQUIRED)

function(quill_delay_import name dll)
    set(dir ${CMAKE_BINARY_DIR}/delay-imports)
    file(MAKE_DIRECTORY ${dir})
    set(def "LIBRARY ${dll}\nEXPORTS\n")
    set(keep "")
    foreach(export ${ARGN})
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            string(REGEX REPLACE "@[0-9]+$" "" export ${export})
            list(APPEND keep "LINKER:--undefined=${export}")
        else()
            list(APPEND keep "LINKER:--undefined=_${export}")
        endif()
        string(APPEND def "    ${export}\n")
    endforeach()
    file(WRITE ${dir}/${name}.def.new ${def})
    file(COPY_FILE ${dir}/${name}.def.new ${dir}/${name}.def ONLY_IF_DIFFERENT)
    set(library ${dir}/lib${name}.a)
    if(NOT EXISTS ${library} OR ${dir}/${name}.def IS_NEWER_THAN ${library})
        execute_process(COMMAND ${QUILL_DLLTOOL} --kill-at --input-def ${dir}/${name}.def
                                --dllname ${dll} --output-delaylib ${library}
                        RESULT_VARIABLE status ERROR_VARIABLE errors)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dlltool could not make ${library}: ${errors}")
        endif()
    endif()
    add_library(${name} STATIC IMPORTED GLOBAL)
    # Each routine's loading stub is reached only through its import slot, which the 32-bit
    # linker's garbage collection does not follow: the stub went, and the slot stayed 0 (a
    # crash at the first call). Naming the stubs as undefined keeps them.
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${library}
                                             INTERFACE_LINK_OPTIONS "${keep}")
endfunction()

quill_delay_import(quill_delay_comdlg32 comdlg32.dll GetOpenFileNameW@4)
quill_delay_import(quill_delay_winmm winmm.dll PlaySoundW@12)
quill_delay_import(quill_delay_oleacc oleacc.dll CreateStdAccessibleObject@16
                   LresultFromObject@12)
quill_delay_import(quill_delay_oleaut32 oleaut32.dll SysAllocString@4)
