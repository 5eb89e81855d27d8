# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# The layering of the core, enforced by the linker. The core's objects are linked once more into a
# shared library with --no-undefined: a widget used anywhere in them leaves a symbol that nothing it
# links can resolve, and the build stops there instead of letting the static archive carry it into a
# program that happens to link Qt Widgets.
#
# The check is only as good as what the objects may link, so the only Qt modules they may ask for are
# the ones a core is allowed to use.
set(CARTOVANEL_CORE_QT_MODULES Qt6::Core Qt6::Gui Qt6::Sql)

function(cartovanel_link_check name objects)
    get_target_property(wanted ${objects} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS wanted)
        if(lib MATCHES "^Qt[0-9]*::" AND NOT lib IN_LIST CARTOVANEL_CORE_QT_MODULES)
            message(FATAL_ERROR "${objects} links ${lib}; a core links only ${CARTOVANEL_CORE_QT_MODULES}")
        endif()
    endforeach()
    add_library(${name} SHARED)
    target_link_libraries(${name} PRIVATE ${objects})
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
endfunction()
