# Checks the installed release layout in LAYOUT, as users get it: Launcher.exe beside the release
# folder RELEASE with every file the widget needs, and programs that carry no debug sections
# (OBJDUMP reads their section headers) and name no folder of the build machine (PLACES).
set(programs "Launcher.exe" "${RELEASE}/${RELEASE}.exe")
foreach(file IN LISTS programs ITEMS "${RELEASE}/_internal/.assets/vo_zived_azud.ico")
    if(NOT EXISTS "${LAYOUT}/${file}")
        message(SEND_ERROR "the release layout lacks ${file}")
    endif()
endforeach()

foreach(program IN LISTS programs)
    set(path "${LAYOUT}/${program}")
    if(NOT EXISTS "${path}")
        continue()
    endif()
    execute_process(COMMAND "${OBJDUMP}" -h "${path}" OUTPUT_VARIABLE sections
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "${OBJDUMP} could not read ${program}: ${result}")
    elseif(sections MATCHES " \\.debug")
        message(SEND_ERROR "${program} carries debug sections")
    endif()
    foreach(place IN LISTS PLACES)
        # The folder's name as it stands in the program's bytes, matched literally.
        string(REGEX REPLACE "([][+.*?()|^$\\\\])" "\\\\\\1" pattern "${place}")
        file(STRINGS "${path}" hits LIMIT_COUNT 1 REGEX "${pattern}")
        if(hits)
            message(SEND_ERROR "${program} names ${place}")
        endif()
    endforeach()
endforeach()

# The widget carries Qt, libcurl, Abseil's time library and the zone database inside it (19.65 MB
# in all, 18.98 MB before the zone database); one that grows past this has taken in more than it
# should.
set(widget "${LAYOUT}/${RELEASE}/${RELEASE}.exe")
if(EXISTS "${widget}")
    file(SIZE "${widget}" widget_bytes)
    if(widget_bytes GREATER 20000000)
        message(SEND_ERROR "${RELEASE}.exe is ${widget_bytes} bytes, more than 20.0 MB")
    endif()
endif()
