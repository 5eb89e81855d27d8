# SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
# SPDX-License-Identifier: GPL-3.0-or-later

# The layers point one way, in the order that src/README.md states on its two lines "core: ..." and
# "windows: ...": a folder includes its own headers and those of the levels below it, a windows/
# folder any core header too, and no core file a windows/ header (the widget programs' main.cpp
# apart). app/AppPaths.h, which includes nothing of ours, is open to every layer. The subsystems'
# rules take the pieces they use, not the whole Core: only the start-up code that opens the database
# itself (compte-cli's command dispatch, the import tool's opening) knows it outside app/ and the
# windows. And the subsystems' windows see the main window only as a CommandHost: outside app/windows
# nothing includes TMainForm.h.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# ---- the order, as src/README.md states it
set(readme ${SOURCE_DIR}/README.md)
file(STRINGS ${readme} order_lines REGEX "^[ \t]*(core|windows):")
set(core_folders)
set(windows_folders)
foreach(line IN LISTS order_lines)
    string(REGEX REPLACE "^[ \t]*(core|windows):.*$" "\\1" kind "${line}")
    string(REGEX REPLACE "^[ \t]*(core|windows):[ \t]*" "" levels "${line}")
    string(REPLACE "<" ";" levels "${levels}")
    set(rank 0)
    foreach(level IN LISTS levels)
        string(STRIP "${level}" level)
        string(REGEX REPLACE "[ \t]+" ";" names "${level}")
        foreach(name IN LISTS names)
            set(${kind}_rank_${name} ${rank})
            list(APPEND ${kind}_folders ${name})
        endforeach()
        math(EXPR rank "${rank} + 1")
    endforeach()
endforeach()
if(NOT core_folders OR NOT windows_folders)
    message(FATAL_ERROR "${readme} states no \"core: ...\" and \"windows: ...\" order of the layers")
endif()

# The programs' entries that show windows stand above every layer.
set(entries "app/main.cpp" "legacyimport/main.cpp")
set(open_headers "app/AppPaths.h")

file(GLOB_RECURSE all_files ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(wrong)
set(unplaced)
foreach(f IN LISTS all_files)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    if(rel IN_LIST entries OR NOT rel MATCHES "/")
        continue()
    endif()
    string(REGEX REPLACE "/.*$" "" folder "${rel}")
    set(window OFF)
    if(rel MATCHES "^[^/]+/windows/")
        set(window ON)
    endif()
    if(window AND NOT DEFINED windows_rank_${folder})
        list(APPEND unplaced "${folder}/windows")
        continue()
    elseif(NOT window AND NOT DEFINED core_rank_${folder})
        list(APPEND unplaced "${folder}")
        continue()
    endif()

    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
        if(header IN_LIST open_headers)
            continue()
        endif()
        string(REGEX REPLACE "/.*$" "" hfolder "${header}")
        set(hwindow OFF)
        if(header MATCHES "^[^/]+/windows/")
            set(hwindow ON)
        endif()
        set(ok OFF)
        if(NOT header MATCHES "/")
            set(ok OFF)
        elseif(NOT window)
            # A core file: its own folder or a core folder of a lower level.
            if(NOT hwindow AND (hfolder STREQUAL folder OR
               (DEFINED core_rank_${hfolder} AND core_rank_${hfolder} LESS core_rank_${folder})))
                set(ok ON)
            endif()
        elseif(NOT hwindow)
            # A window over the core: any core header.
            if(DEFINED core_rank_${hfolder})
                set(ok ON)
            endif()
        elseif(hfolder STREQUAL folder OR
               (DEFINED windows_rank_${hfolder} AND windows_rank_${hfolder} LESS windows_rank_${folder}))
            set(ok ON)
        endif()
        if(NOT ok)
            list(APPEND wrong "${rel}: ${header}")
        endif()
    endforeach()
endforeach()
if(unplaced)
    list(REMOVE_DUPLICATES unplaced)
    list(JOIN unplaced ", " text)
    message(FATAL_ERROR "these folders have no place in the order of ${readme}: ${text}")
endif()
if(wrong)
    list(JOIN wrong "\n  " text)
    message(FATAL_ERROR "these includes go against the order of the layers in ${readme}:\n  ${text}")
endif()
foreach(h IN LISTS open_headers)
    file(STRINGS ${SOURCE_DIR}/${h} own REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    if(own)
        message(FATAL_ERROR "${h} is open to every layer, so it includes nothing of ours: ${own}")
    endif()
endforeach()
list(LENGTH all_files n)
list(JOIN core_folders " " core_text)
list(JOIN windows_folders " " window_text)
message(STATUS "${n} files follow the order of the layers (core: ${core_text}; windows: ${window_text})")

# The files (relative to SOURCE_DIR) whose path does not match skip and that have a line matching line.
function(files_with out skip line)
    set(found)
    foreach(f IN LISTS all_files)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        if(rel MATCHES "${skip}")
            continue()
        endif()
        file(STRINGS ${f} hits REGEX "${line}")
        if(hits)
            list(APPEND found "${rel}")
        endif()
    endforeach()
    list(JOIN found "\n  " text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

files_with(whole_core "^app/|(^|/)windows/|^cli/Cli\\.cpp$|^legacyimport/CommandLine\\.(cpp|h)$"
    "^[ \t]*(#[ \t]*include[ \t]*[\"<]app/Core\\.h[\">]|class[ \t]+Core[ \t]*;)")
if(whole_core)
    message(FATAL_ERROR "these files take the whole Core instead of the pieces they use:\n  ${whole_core}")
endif()
message(STATUS "outside app/, the windows and the start-up commands nothing takes the whole Core")

files_with(reaching "^app/windows/" "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?TMainForm\\.h[\">]")
if(reaching)
    message(FATAL_ERROR "outside app/windows these files include TMainForm.h instead of using CommandHost:\n  ${reaching}")
endif()
message(STATUS "nothing outside app/windows includes TMainForm.h")

# Operations and the accounts' stored balances are written by the ledger's verbs alone, which move the
# balances with the rows in the same transaction: outside the data layer and the ledger's core files
# nothing includes the raw row writers or writes those tables in SQL.
set(row_writers "^data/|^ledger/[^/]+$")
files_with(raw_includes "${row_writers}"
    "^[ \t]*#[ \t]*include[ \t]*[\"<]data/(BankRows|OperationWriter)\\.h[\">]")
files_with(raw_sql "${row_writers}"
    "(INSERT[ \t]+INTO|UPDATE|DELETE[ \t]+FROM|REPLACE[ \t]+INTO)[ \t]+(BANKOPERATION|BANKACCOUNT)([^A-Za-z_]|$)|(insertRow|updateRow)[ \t]*\\(.*\"(BANKOPERATION|BANKACCOUNT)\"")
if(raw_includes OR raw_sql)
    message(FATAL_ERROR "outside the data layer and the ledger these files write operations or accounts "
        "without the ledger's verbs:\n  ${raw_includes}\n  ${raw_sql}")
endif()
message(STATUS "only the data layer and the ledger write operations and accounts")

# The windows get what they use through their WindowContext, made from the Core in one place
# (app/windows/WindowContext.cpp): under ui/ and in the windows/ folders outside app/windows nothing
# includes app/Core.h, but for the files listed here with their reason.
#   legacyimport/windows/TLegacyImport.cpp: the import tool's window makes its own Core, for it opens
#   the database itself (openForImport) before it shows.
set(window_core_allowed "legacyimport/windows/TLegacyImport.cpp")
set(window_core)
set(stale_allowed)
foreach(f IN LISTS all_files)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    if(NOT rel MATCHES "^ui/|/windows/" OR rel MATCHES "^app/windows/")
        continue()
    endif()
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/Core\\.h[\">]")
    if(rel IN_LIST window_core_allowed)
        if(NOT hits)
            list(APPEND stale_allowed "${rel}")
        endif()
    elseif(hits)
        list(APPEND window_core "${rel}")
    endif()
endforeach()
if(window_core)
    list(JOIN window_core "\n  " text)
    message(FATAL_ERROR "these windows include app/Core.h instead of using their WindowContext:\n  ${text}")
endif()
if(stale_allowed)
    list(JOIN stale_allowed "\n  " text)
    message(FATAL_ERROR "these files are allowed app/Core.h in Layers.cmake but no longer include it:\n  ${text}")
endif()
message(STATUS "under ui/ and in the windows outside app/windows nothing includes app/Core.h")
