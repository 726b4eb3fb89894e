# One INTERFACE target that every project target links: the language standard, warnings as
# errors and the optional sanitizers.
add_library(orvane_options INTERFACE)
target_compile_features(orvane_options INTERFACE cxx_std_17)

if(MSVC)
    target_compile_options(orvane_options INTERFACE /W4 /WX /utf-8 /permissive-)
else()
    target_compile_options(orvane_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
endif()

set(ORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
if(ORVANE_SANITIZE)
    target_compile_options(orvane_options INTERFACE -fsanitize=${ORVANE_SANITIZE}
                                                    -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(orvane_options INTERFACE -fsanitize=${ORVANE_SANITIZE})
endif()
