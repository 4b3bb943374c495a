# Checks a built program file: it imports only DLLs that every Windows has (the C++ run
# time is linked in), it carries the manifest that asks for elevation, Common Controls 6 and
# per-monitor DPI awareness, and its version resource names the product and version 8.0.
# Run as: cmake -DOBJDUMP=... -DPROGRAM=... -P check_program_image.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
foreach(line IN LISTS imports)
    string(TOLOWER "${line}" line)
    if(line MATCHES "libstdc|libgcc|winpthread|msvcp|vcruntime")
        message(FATAL_ERROR "${PROGRAM} depends on a run-time DLL: ${line}")
    endif()
endforeach()
list(LENGTH imports count)
if(count EQUAL 0)
    message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()
file(READ ${PROGRAM} image HEX)
foreach(text "requireAdministrator" "Microsoft.Windows.Common-Controls"
             "35138b9a-5d96-4fbd-8e2d-a2440225f93a" "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
             ">PerMonitorV2, PerMonitor</dpiAwareness>")
    string(HEX "${text}" needle)
    string(FIND "${image}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} has no manifest entry '${text}'")
    endif()
endforeach()
# The version resource's strings are UTF-16: each ASCII character followed by a zero byte.
foreach(text "VS_VERSION_INFO" "ProductVersion" "FileDescription" "LegalCopyright")
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\100" needle "${hex}")
    string(FIND "${image}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} has no version resource entry '${text}'")
    endif()
endforeach()
# "8.0" as the product version, and the product name 云梯助手 (U+4E91 U+68AF U+52A9 U+624B).
foreach(needle "38002e003000" "914eaf68a9524b62")
    string(FIND "${image}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM} has no version resource value ${needle}")
    endif()
endforeach()
message(STATUS "${PROGRAM}: ${count} system imports, manifest present")
