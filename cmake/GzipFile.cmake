# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# cmake -DINPUT=file [-DCOMMAND=program -DARGS=a;b] -DOUTPUT=file.gz -P GzipFile.cmake
# Writes OUTPUT, compressed the way Debian wants its manual pages and changelogs (gzip -9n: no name, no
# time stamp, so that two builds give the same bytes). With COMMAND, what the program prints is the
# text compressed.
if(COMMAND)
    # A sanitized build reports leaks at exit; the page it printed is what counts here.
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
    get_filename_component(dir "${OUTPUT}" DIRECTORY)
    string(REGEX REPLACE "\\.gz$" "" INPUT "${OUTPUT}")
    execute_process(COMMAND "${COMMAND}" ${ARGS} OUTPUT_FILE "${INPUT}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${COMMAND} ${ARGS} failed: ${rc}")
    endif()
endif()
execute_process(COMMAND gzip -9nc "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${INPUT} failed: ${rc}")
endif()
