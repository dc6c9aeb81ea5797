# Turns lucide_icons.txt into the header that maps each Icon to its Lucide code point, and ships
# the fetched lucide.ttf cut down to those glyphs as the asset folder's lucide.ttf. Without the
# fetched font every code point is 0 and no icon font is shipped.
# -DTABLE=lucide_icons.txt -DSOURCE=<font cache> -DDESTINATION=<asset fonts> -DHEADER=<header>
# -DPYFTSUBSET=<pyftsubset, or its NOTFOUND>
set(font "${SOURCE}/lucide.ttf")
set(codepoints "${SOURCE}/lucide-codepoints.json")
set(fetched FALSE)
if(EXISTS "${font}" AND EXISTS "${codepoints}")
    set(fetched TRUE)
    file(READ "${codepoints}" json)
endif()

file(STRINGS "${TABLE}" rows REGEX "^[^#]")
set(cases "")
set(unicodes "")
foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([A-Za-z]+)[ \t]+([a-z0-9-]+)$")
        message(FATAL_ERROR "${TABLE}: expected \"meaning lucide-name\", got \"${row}\"")
    endif()
    set(meaning "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(codepoint 0)
    if(fetched)
        string(JSON codepoint ERROR_VARIABLE unknown GET "${json}" "${name}")
        if(unknown)
            message(FATAL_ERROR "${codepoints} has no icon \"${name}\" (Icon::${meaning})")
        endif()
        math(EXPR codepoint "${codepoint}" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND unicodes "${codepoint}")
    endif()
    string(APPEND cases "        case Icon::${meaning}:\n"
                        "            return ${codepoint};  // ${name}\n")
endforeach()

# Rewritten only when a code point changes, so that the sources including it are not rebuilt.
file(CONFIGURE OUTPUT "${HEADER}" CONTENT [[
// Written by app/ui/look/lucide_icons.cmake from lucide_icons.txt and the fetched Lucide font's
// codepoints.json. Do not edit.
#pragma once

#include "core/icon.h"

// The icon's code point in the shipped lucide.ttf; 0 when the font was not fetched.
constexpr char32_t lucideCodepoint(Icon icon) {
    switch (icon) {
${cases}    }
    return 0;
}
]])

set(shipped "${DESTINATION}/lucide.ttf")
if(NOT fetched)
    # A font left from an earlier build would not match the code points above.
    file(REMOVE "${shipped}")
    return()
endif()
set(stale FALSE)
foreach(input IN ITEMS "${font}" "${TABLE}" "${CMAKE_CURRENT_LIST_FILE}")
    if("${input}" IS_NEWER_THAN "${shipped}")
        set(stale TRUE)
    endif()
endforeach()
if(NOT stale)
    return()
endif()
if(NOT PYFTSUBSET)
    message(FATAL_ERROR "pyftsubset (Debian package fonttools) cuts the icon font down: "
                        "run scripts/setup")
endif()
list(JOIN unicodes "," unicodes)
file(MAKE_DIRECTORY "${DESTINATION}")
# Lucide's GSUB (ligatures from icon names) does not parse; single code points never use it.
execute_process(
    COMMAND "${PYFTSUBSET}" "${font}" "--unicodes=${unicodes}" --drop-tables+=GSUB
            "--output-file=${shipped}"
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(failed)
    file(REMOVE "${shipped}")
    message(FATAL_ERROR "pyftsubset could not cut ${font} down:\n${output}")
endif()
