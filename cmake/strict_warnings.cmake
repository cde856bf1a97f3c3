# renv_strict_warnings(TARGET...): -Wshadow and -Wconversion (errors, as every warning here) on
# the code of these targets only; what includes their headers keeps its own flags.
#
# GCC's -Wconversion leaves signed/unsigned conversions alone in C++, clang's includes them
# (-Wsign-conversion). Clang is told to leave them alone too, so that one change builds on both
# compilers; sign conversion is a separate, larger step.
function(renv_strict_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Wshadow -Wconversion)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE -Wno-sign-conversion)
    endif()
  endforeach()
endfunction()
