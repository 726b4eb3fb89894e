# Abseil's time library, which resolves the IANA zone names of the forecast. Elsewhere Debian's
# libabsl-dev; the Windows build compiles the same release from Debian's source package, which
# scripts/build-windows keeps in its cache and names in ORVANE_ABSEIL_SOURCE. Only the targets
# the widget links are built.
set(ORVANE_ABSEIL_SOURCE "" CACHE PATH "Abseil source folder to build with the project (Windows)")

function(orvane_add_abseil)
    if(TARGET absl::time)
        return()
    endif()
    if(NOT ORVANE_ABSEIL_SOURCE)
        find_package(absl REQUIRED CONFIG)
        return()
    endif()
    set(ABSL_PROPAGATE_CXX_STD ON)
    set(ABSL_ENABLE_INSTALL OFF)
    set(ABSL_BUILD_TESTING OFF)
    # Plain C++: nothing for Qt's code generators to look at.
    set(CMAKE_AUTOMOC OFF)
    set(CMAKE_AUTOUIC OFF)
    set(CMAKE_AUTORCC OFF)
    # Its sources are named in the objects (assertions); none of this machine's folders may
    # reach what users download.
    string(APPEND CMAKE_C_FLAGS " -ffile-prefix-map=${ORVANE_ABSEIL_SOURCE}/=abseil/")
    string(APPEND CMAKE_CXX_FLAGS " -ffile-prefix-map=${ORVANE_ABSEIL_SOURCE}/=abseil/")
    add_subdirectory(${ORVANE_ABSEIL_SOURCE} ${CMAKE_BINARY_DIR}/_abseil EXCLUDE_FROM_ALL SYSTEM)
endfunction()
