# Copies the fetched fonts, their licences and the icon codepoints into the asset folder, when
# they were fetched.
file(GLOB fonts "${SOURCE}/*.ttf" "${SOURCE}/*.json" "${SOURCE}/*.txt")
if(fonts)
    file(MAKE_DIRECTORY "${DESTINATION}")
    file(COPY ${fonts} DESTINATION "${DESTINATION}")
endif()
