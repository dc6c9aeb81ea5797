# Copies the fetched Outfit fonts and the fonts' licences into the asset folder, when they were
# fetched. The icon font is cut down and shipped by lucide_icons.cmake.
file(GLOB fonts "${SOURCE}/Outfit-*.ttf" "${SOURCE}/*.txt")
if(fonts)
    file(MAKE_DIRECTORY "${DESTINATION}")
    file(COPY ${fonts} DESTINATION "${DESTINATION}")
endif()
