# The Windows build's runtime: where the DLLs the program and its tests load come from (Qt's,
# the rest of the toolchain's, and the compiler's own: libstdc++, libgcc, winpthread, zlib, as the
# compiler finds them), and, on Linux, the Wine wrapper that runs what the build makes.
set(ZENTROVA_WINDOWS_DLL_DIRS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
if(ZENTROVA_WINDOWS_PREFIX)
    list(APPEND ZENTROVA_WINDOWS_DLL_DIRS "${ZENTROVA_WINDOWS_PREFIX}/bin")
endif()
function(zentrova_compiler_file_dir file result)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" REALPATH)
    get_filename_component(folder "${path}" DIRECTORY)
    set(${result} "${folder}" PARENT_SCOPE)
endfunction()
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    zentrova_compiler_file_dir(${runtime} folder)
    list(APPEND ZENTROVA_WINDOWS_DLL_DIRS "${folder}")
endforeach()
list(REMOVE_DUPLICATES ZENTROVA_WINDOWS_DLL_DIRS)
# Windows' own DLLs are those MinGW has import libraries for.
zentrova_compiler_file_dir(libkernel32.a ZENTROVA_MINGW_SYSTEM_LIB_DIR)

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
    find_program(ZENTROVA_WINE wine)
    if(ZENTROVA_WINE)
        # Build steps (the agent APK, the icon), test discovery and the tests run through it.
        set(ZENTROVA_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
            "The Wine prefix the build's programs and tests run in")
        # Wine's search path holds Windows paths; its drive Z: is the root of the file system.
        set(ZENTROVA_WINEPATH "")
        foreach(folder IN LISTS ZENTROVA_WINDOWS_DLL_DIRS)
            string(REPLACE "/" "\\" folder "Z:${folder}")
            string(APPEND ZENTROVA_WINEPATH "${folder};")
        endforeach()
        configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine-run
            @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
    endif()
endif()
