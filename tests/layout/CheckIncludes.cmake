# Fails when a source of src outside the paths INSIDE names an include that INCLUDES
# matches: a rule of the layout that no compiler holds.
# -DSOURCE=<the src folder> -DINSIDE=<regex of the paths, relative to src, that may>
# -DINCLUDES=<regex of the include, from its opening < or "> -DRULE=<the rule, for the message>
file(GLOB_RECURSE sources "${SOURCE}/*.h" "${SOURCE}/*.cpp")
set(offenders "")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${SOURCE}" "${source}")
    if(relative MATCHES "${INSIDE}")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*(${INCLUDES})")
    if(lines)
        list(APPEND offenders "src/${relative}: ${lines}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n" text)
    message(FATAL_ERROR "${RULE}:\n${text}")
endif()
