# The IANA time-zone database that the program carries inside it, the same in every build: the
# compiled zone files of the build machine's tzdata package as Qt resources, one per Zone under
# :/zoneinfo/zones/, and the Link names with the Zone each one stands for in :/zoneinfo/links.
# tzdata.zi, which the package installs beside the files, is the list of both. A new tzdata
# reconfigures the build, so every release has the rules of its build day.
set(ORVANE_ZONEINFO_DIR "/usr/share/zoneinfo" CACHE PATH "Compiled IANA zone files (tzdata)")

#   orvane_zoneinfo_resources(<variable>)  sets <variable> to the generated sources to compile
function(orvane_zoneinfo_resources out)
    set(list_file ${ORVANE_ZONEINFO_DIR}/tzdata.zi)
    if(NOT EXISTS ${list_file})
        message(FATAL_ERROR "No ${list_file}: install Debian's tzdata package")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
    file(STRINGS ${list_file} lines REGEX "^(# version |Z |L )")
    set(version "")
    set(files "")
    set(links "")
    set(zone_count 0)
    set(link_count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^# version ([^ ]+)$")
            set(version ${CMAKE_MATCH_1})
        elseif(line MATCHES "^Z ([^ ]+)")
            set(zone ${CMAKE_MATCH_1})
            if(NOT EXISTS ${ORVANE_ZONEINFO_DIR}/${zone})
                message(FATAL_ERROR "tzdata lists the zone ${zone}, but has no file for it")
            endif()
            string(APPEND files "    <file alias=\"zones/${zone}\">${ORVANE_ZONEINFO_DIR}/${zone}</file>\n")
            math(EXPR zone_count "${zone_count} + 1")
        elseif(line MATCHES "^L ([^ ]+) ([^ ]+)")
            string(APPEND links "${CMAKE_MATCH_2} ${CMAKE_MATCH_1}\n")
            math(EXPR link_count "${link_count} + 1")
        endif()
    endforeach()
    if(zone_count EQUAL 0)
        message(FATAL_ERROR "${list_file} names no zone")
    endif()
    message(STATUS "Time-zone data: tzdata ${version}, ${zone_count} zones and ${link_count} links")

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/zoneinfo)
    file(CONFIGURE OUTPUT ${dir}/links CONTENT "${links}" @ONLY)
    file(CONFIGURE OUTPUT ${dir}/zoneinfo.qrc CONTENT
"<RCC>
  <qresource prefix=\"/zoneinfo\">
    <file alias=\"links\">${dir}/links</file>
${files}  </qresource>
</RCC>
" @ONLY)
    qt_add_resources(sources ${dir}/zoneinfo.qrc)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()
