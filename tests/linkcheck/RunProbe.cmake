# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# Configures and builds the probe twice: the clean core must link, the one with a widget must fail
# at the link with an undefined Qt Widgets symbol (and not for some other reason).
foreach(var PROBE_SOURCE PROBE_BINARY PROBE_GENERATOR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

function(build_probe widget result output)
    set(dir ${PROBE_BINARY}/widget-${widget})
    file(REMOVE_RECURSE ${dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROBE_SOURCE} -B ${dir} -G ${PROBE_GENERATOR} -DPROBE_WIDGET=${widget}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the probe (widget ${widget}) did not configure:\n${out}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${rc} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

build_probe(OFF rc out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the clean probe core did not link:\n${out}")
endif()

build_probe(ON rc out)
if(rc EQUAL 0)
    message(FATAL_ERROR "a core file using QLabel linked: the link check lets widgets into the core")
endif()
if(NOT out MATCHES "undefined reference to `QLabel::")
    message(FATAL_ERROR "the probe with a widget failed, but not on the widget's symbols:\n${out}")
endif()
message(STATUS "the link check refuses a widget in the core")
