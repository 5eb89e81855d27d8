# The layers point one way: the data layer (src/data, its windows apart) includes nothing of the
# subsystems built on it, the program's settings and start-up (app/) included. The subsystems' rules
# take the pieces they use, not the whole Core: only the start-up code that opens the database itself
# (compte-cli's command dispatch, the import tool's opening) knows it outside app/ and the windows.
# And the subsystems' windows see the main window only as a CommandHost: outside app/windows nothing
# includes TMainForm.h.
if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB data_files ${SOURCE_DIR}/data/*.cpp ${SOURCE_DIR}/data/*.h)
set(wrong)
foreach(f IN LISTS data_files)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
        if(NOT header MATCHES "^data/[^/]+$")
            file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
            list(APPEND wrong "${rel}: ${header}")
        endif()
    endforeach()
endforeach()
if(wrong)
    list(JOIN wrong "\n  " text)
    message(FATAL_ERROR "the data layer includes headers from above it:\n  ${text}")
endif()
list(LENGTH data_files n)
message(STATUS "${n} data files include only the data layer")

file(GLOB_RECURSE all_files ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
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
