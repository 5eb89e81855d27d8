# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# The manual pages, the bash completion, the systemd units, the copyright and changelog files, and the
# Debian package made of everything `cmake --install` puts under the prefix (`cpack -G DEB`, run by
# scripts/package-deb).
include(GNUInstallDirs)

set(generated_docs ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${generated_docs})

# compte-cli(1) is printed by compte-cli itself from the help texts of its commands, so the manual and
# "compte-cli help COMMAND" cannot say different things; the two other pages are written by hand.
add_custom_command(OUTPUT ${generated_docs}/compte-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -DCOMMAND=$<TARGET_FILE:compte-cli> -DARGS=--manpage
            -DOUTPUT=${generated_docs}/compte-cli.1.gz -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    DEPENDS compte-cli ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    COMMENT "Manual page compte-cli(1)")
set(manual_pages ${generated_docs}/compte-cli.1.gz)
foreach(page compte LegacyImport)
    add_custom_command(OUTPUT ${generated_docs}/${page}.1.gz
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/resources/man/${page}.1
                -DOUTPUT=${generated_docs}/${page}.1.gz -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/${page}.1 ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake)
    list(APPEND manual_pages ${generated_docs}/${page}.1.gz)
endforeach()

# The packager's name and address, as Debian's tools take them (DEBFULLNAME, DEBEMAIL), else the
# identity the packager commits with (git config user.name, user.email), else the account and machine
# that build the package.
if(NOT CARTOVANEL_DEB_MAINTAINER)
    find_package(Git QUIET)
    set(deb_name "$ENV{DEBFULLNAME}")
    set(deb_mail "$ENV{DEBEMAIL}")
    if(GIT_EXECUTABLE AND (deb_name STREQUAL "" OR deb_mail STREQUAL ""))
        execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE git_mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(deb_name STREQUAL "")
            set(deb_name "${git_name}")
        endif()
        if(deb_mail STREQUAL "")
            set(deb_mail "${git_mail}")
        endif()
    endif()
    if(deb_mail STREQUAL "")
        execute_process(COMMAND id -un OUTPUT_VARIABLE deb_user OUTPUT_STRIP_TRAILING_WHITESPACE)
        cmake_host_system_information(RESULT deb_host QUERY FQDN)
        set(deb_mail "${deb_user}@${deb_host}")
    endif()
    if(deb_name STREQUAL "")
        set(deb_name "Cartovanel")
    endif()
    set(CARTOVANEL_DEB_MAINTAINER "${deb_name} <${deb_mail}>")
endif()
set(CARTOVANEL_DEB_MAINTAINER "${CARTOVANEL_DEB_MAINTAINER}" CACHE STRING "Maintainer of the Debian package")

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${generated_docs}/changelog @ONLY)
add_custom_command(OUTPUT ${generated_docs}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -DINPUT=${generated_docs}/changelog -DOUTPUT=${generated_docs}/changelog.gz
            -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    DEPENDS ${generated_docs}/changelog ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake)
add_custom_target(cartovanel_docs ALL DEPENDS ${manual_pages} ${generated_docs}/changelog.gz)

install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${generated_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cartovanel)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/compte-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The daily run of the standing orders, for `systemctl --user` (the guide says how to enable it). The
# service names the program by its installed path, which is known only when installing (the package's
# /usr, or the --prefix given to `cmake --install`).
install(FILES ${CMAKE_SOURCE_DIR}/resources/systemd/cartovanel-standing-orders.timer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cartovanel/systemd)
install(CODE "
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/cartovanel/systemd/cartovanel-standing-orders.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/resources/systemd/cartovanel-standing-orders.service.in\" \"\${unit}\" @ONLY)
    file(CHMOD \"\${unit}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cartovanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal bank-account manager with a French interface")
set(CPACK_PACKAGE_DESCRIPTION "Cartovanel keeps personal bank accounts on the Linux desktop, in French:
folders protected by a password, accounts, operations checked against the
bank statement, a two-level tree of expense and income categories, a yearly
budget, standing orders, a schedule with alarms, search, charts, printed
reports, CSV and QIF import and export, backups, a loan calculator and amounts
written in French words for cheques.
.
The package holds the program compte, the command-line tool compte-cli for
scripts, and LegacyImport, which brings accounts over from HomeBank and
Grisbi files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CARTOVANEL_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows: Qt's SQLite driver is a plugin loaded at run time (the X11 platform plugin
# comes with libqt6gui6). The French texts of Qt's own dialogs, the input-method plugins and the fonts
# the reports name are recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-qpa-plugins, fonts-dejavu-core")
# The bitcoin sign's font, and Qt's PostgreSQL driver for a database moved to a server (compte-cli
# migrate), which says what to install when it is missing.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-symbola, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
