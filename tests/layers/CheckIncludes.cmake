# cmake -DCOMPILER=... -DSTANDARD=20 -DINCLUDES=<dirs> -DDEFINITIONS=<defs> -DIMPLICIT=<dirs>
#       -DHEADERS=<headers> -DSEES=<folders> -DWORK=<folder> -P CheckIncludes.cmake
# Compiles one file per header, holding only its include, with the include path and definitions
# of one layer's library. A header of a folder in SEES must compile; any other must be missing
# from that include path (a header that is found but fails to compile for another reason is a
# failure too, so the test cannot pass by accident). Lists every wrong outcome, then fails.
cmake_minimum_required(VERSION 3.25)
set(flags -std=c++${STANDARD} -fsyntax-only)
list(REMOVE_DUPLICATES INCLUDES)
foreach(dir IN LISTS INCLUDES)
    # The compiler's own folders stay out, as CMake leaves them out: -I/usr/include would put it
    # before the C++ library's wrappers of the C headers.
    if(NOT dir IN_LIST IMPLICIT)
        list(APPEND flags -I${dir})
    endif()
endforeach()
foreach(definition IN LISTS DEFINITIONS)
    list(APPEND flags -D${definition})
endforeach()
string(REPLACE " " ";" SEES "${SEES}")
file(MAKE_DIRECTORY ${WORK})

set(wrong "")
foreach(header IN LISTS HEADERS)
    string(REGEX REPLACE "/.*" "" folder "${header}")
    string(MAKE_C_IDENTIFIER "${header}" name)
    set(probe ${WORK}/${name}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} ${flags} ${probe}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(folder IN_LIST SEES)
        if(status EQUAL 0)
            message(STATUS "${header}: compiles, as it may")
        else()
            string(APPEND wrong "${header} should compile here but does not:\n${output}\n")
        endif()
    elseif(status EQUAL 0)
        string(APPEND wrong "${header} compiles here, but this layer may not include ${folder}/\n")
    elseif(output MATCHES "${header}[^\n]*(No such file or directory|file not found)")
        message(STATUS "${header}: not found, as it must not be")
    else()
        string(APPEND wrong "${header} fails for another reason than not being found:\n${output}\n")
    endif()
endforeach()
if(wrong)
    message(FATAL_ERROR "${wrong}")
endif()
