# The compile and link flags Debian builds its packages with (hardening: stack protector, fortified
# functions, read-only relocations, immediate binding), as dpkg-buildflags gives them. They come first
# on each command line, so the build type's own optimisation level still wins.
find_program(RAVLO_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
function(ravlo_dpkg_flags variable)
  set(flags)
  foreach(kind ${ARGN})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${RAVLO_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND flags " ${value}")
  endforeach()
  set(${variable} "${flags} ${${variable}}" PARENT_SCOPE)
endfunction()
ravlo_dpkg_flags(CMAKE_C_FLAGS CPPFLAGS CFLAGS)
ravlo_dpkg_flags(CMAKE_CXX_FLAGS CPPFLAGS CXXFLAGS)
ravlo_dpkg_flags(CMAKE_EXE_LINKER_FLAGS LDFLAGS)
