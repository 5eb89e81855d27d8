# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# What `cmake --install` puts under the prefix: the programs in bin/, the guide and the shared files in
# share/cartovanel/, and the desktop's files (menu entry, AppStream record, icons, file types) where the
# freedesktop standards look for them.
include(GNUInstallDirs)

set(CARTOVANEL_APP_ID fr.cartovanel.Cartovanel)
set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)

foreach(program compte compte-cli LegacyImport)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cartovanel/doc)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/cartovanel)

install(FILES ${desktop_dir}/${CARTOVANEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${CARTOVANEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/${CARTOVANEL_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${CARTOVANEL_APP_ID}.xml)
install(FILES ${desktop_dir}/icons/${CARTOVANEL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${desktop_dir}/icons/${size}x${size}/${CARTOVANEL_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# A package's post-install scripts refresh the desktop's caches; an install into a home folder does it
# here when the tools are present (never when staging into DESTDIR).
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        find_program(update_mime update-mime-database)
        find_program(update_desktop update-desktop-database)
        find_program(update_icons gtk-update-icon-cache)
        set(share "${CMAKE_INSTALL_PREFIX}/share")
        if(update_mime)
            execute_process(COMMAND ${update_mime} "${share}/mime" OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(update_desktop)
            execute_process(COMMAND ${update_desktop} "${share}/applications" OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(update_icons)
            execute_process(COMMAND ${update_icons} -q -t "${share}/icons/hicolor" OUTPUT_QUIET ERROR_QUIET)
        endif()
    endif()
]])
