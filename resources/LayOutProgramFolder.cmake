# Copies what exists of the program's files from SOURCE (resources/) into TARGET (the
# build folder), and makes the default report and download folders.
foreach(folder template language geoip)
    if(IS_DIRECTORY "${SOURCE}/${folder}")
        file(COPY "${SOURCE}/${folder}" DESTINATION "${TARGET}")
    endif()
endforeach()
foreach(name english.tip)
    if(EXISTS "${SOURCE}/${name}")
        file(COPY "${SOURCE}/${name}" DESTINATION "${TARGET}")
    endif()
endforeach()
file(MAKE_DIRECTORY "${TARGET}/report" "${TARGET}/DownloadFiles")
