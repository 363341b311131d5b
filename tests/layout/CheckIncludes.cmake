# Fails when a source outside src/app includes a header of src/app: the program entry and
# the main window sit on top of everything, and nothing below them reaches up.
# -DSOURCE=<the src folder>
file(GLOB_RECURSE sources "${SOURCE}/*.h" "${SOURCE}/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${SOURCE}" "${source}")
    if(relative MATCHES "^app/")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/")
    if(lines)
        list(APPEND offenders "src/${relative}: ${lines}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n" text)
    message(FATAL_ERROR "Included from src/app outside it:\n${text}")
endif()
