# Puts beside the Windows program exactly the DLLs it loads: the Qt plug-ins it needs, then every
# DLL that a program, module, library or plug-in of the bundle imports, found in the toolchain's
# folders, until nothing is missing. A DLL that is neither in the bundle, nor in those folders, nor
# one of Windows' own fails the build by name.
#
#   cmake -DBUNDLE=... -DOBJDUMP=... -DSEARCH_DIRS=a;b -DPLUGIN_DIR=... -DPLUGINS=platforms/qwindows;...
#         -DSYSTEM_LIB_DIR=... -DLISTING=... -P deploy.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable BUNDLE OBJDUMP SEARCH_DIRS PLUGIN_DIR PLUGINS SYSTEM_LIB_DIR LISTING)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "deploy.cmake needs -D${variable}=")
    endif()
endforeach()

set(deployed "")

# deploy(<source> <destination folder>): copies when the bundle's copy differs, and lists it.
function(deploy source folder)
    get_filename_component(name "${source}" NAME)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${folder}/${name}" ONLY_IF_DIFFERENT)
    file(RELATIVE_PATH relative "${BUNDLE}" "${folder}/${name}")
    set(deployed ${deployed} "${relative}" PARENT_SCOPE)
endfunction()

# Windows' own DLLs: MinGW has an import library for each (kernel32.dll: libkernel32.a), and the
# API sets are resolved by the system.
function(is_system_dll name result)
    string(TOLOWER "${name}" lower)
    string(REGEX REPLACE "\\.dll$" "" stem "${lower}")
    if(lower MATCHES "^(api|ext)-ms-win-" OR EXISTS "${SYSTEM_LIB_DIR}/lib${stem}.a")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(imports_of file result)
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump
        RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot read the imports of ${file}: ${error}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
    set(names "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^DLL Name: " "" name "${line}")
        list(APPEND names "${name}")
    endforeach()
    set(${result} ${names} PARENT_SCOPE)
endfunction()

foreach(plugin IN LISTS PLUGINS)
    set(source "${PLUGIN_DIR}/${plugin}.dll")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Qt plug-in missing: ${source}")
    endif()
    get_filename_component(kind "${plugin}" DIRECTORY)
    deploy("${source}" "${BUNDLE}/plugins/${kind}")
endforeach()

# Qt looks for its plug-ins in the bundle alone, never in the folder Qt was built into.
file(WRITE "${BUNDLE}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\n")

file(GLOB_RECURSE pending "${BUNDLE}/*.exe" "${BUNDLE}/*.dll" "${BUNDLE}/*.so")
set(seen "")
while(pending)
    list(POP_FRONT pending file)
    imports_of("${file}" names)
    foreach(name IN LISTS names)
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${key}")
        is_system_dll("${name}" system)
        if(system)
            continue()
        endif()
        set(found "")
        foreach(folder IN LISTS SEARCH_DIRS)
            if(EXISTS "${folder}/${name}")
                set(found "${folder}/${name}")
                break()
            endif()
        endforeach()
        if(found)
            deploy("${found}" "${BUNDLE}")
            list(APPEND pending "${BUNDLE}/${name}")
        elseif(NOT EXISTS "${BUNDLE}/${name}")  # else one the build made
            file(RELATIVE_PATH needer "${BUNDLE}" "${file}")
            message(FATAL_ERROR "DLL missing from the bundle: ${name} (imported by ${needer})")
        endif()
    endforeach()
endwhile()

list(SORT deployed)
list(JOIN deployed "\n" text)
file(WRITE "${LISTING}" "${text}\n")
list(LENGTH deployed count)
message(STATUS "Deployed ${count} files beside the program (listed in ${LISTING}):")
foreach(entry IN LISTS deployed)
    message(STATUS "  ${entry}")
endforeach()
