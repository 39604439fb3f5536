# Installing and packaging. `cmake --install BUILD --prefix P` lays the game out as the binary expects
# it: P/bin/ravlo with its content in P/share/ravlo (data/ and scenes/, found relative to the binary),
# plus the launcher, the icon theme entries and the AppStream metadata. `cpack -G DEB` (from the build
# folder) wraps the same install into a Debian package for /usr.

include(GNUInstallDirs)

set(RAVLO_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The icon in every size, rasterised from packaging/icon.svg by the game's own SVG rasteriser.
add_executable(ravlo_render_icon ${CMAKE_SOURCE_DIR}/packaging/render_icon.cpp)
target_compile_options(ravlo_render_icon PRIVATE ${RAVLO_WARNINGS})
target_link_libraries(ravlo_render_icon PRIVATE PkgConfig::SDL2)
set(RAVLO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(RAVLO_ICON_FILES)
foreach(size ${RAVLO_ICON_SIZES})
  list(APPEND RAVLO_ICON_FILES ${RAVLO_ICON_DIR}/${size}x${size}/apps/ravlo.png)
endforeach()
add_custom_command(
  OUTPUT ${RAVLO_ICON_FILES}
  # A build step, not a test: leak reports from the SDL libraries must not fail sanitizer builds.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:ravlo_render_icon>
          ${CMAKE_SOURCE_DIR}/packaging/icon.svg ${RAVLO_ICON_DIR} ${RAVLO_ICON_SIZES}
  DEPENDS ravlo_render_icon ${CMAKE_SOURCE_DIR}/packaging/icon.svg
  COMMENT "Rendering the launcher icon"
  VERBATIM)
add_custom_target(ravlo_icons ALL DEPENDS ${RAVLO_ICON_FILES})

# The content folder sits at <prefix>/share/ravlo: the binary looks for it at ../share/ravlo.
install(TARGETS ravlo RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/scenes DESTINATION share/ravlo
        PATTERN "*.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ravlo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${RAVLO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ravlo.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.ravlo.Ravlo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

find_program(RAVLO_APPSTREAMCLI appstreamcli)
if(RAVLO_TESTS)
  add_test(NAME install.temp_root
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/tests/install/start.txt)
  set_tests_properties(install.temp_root PROPERTIES LABELS install TIMEOUT 120)
  find_program(RAVLO_DPKG_DEB dpkg-deb)
  if(RAVLO_DPKG_DEB)
    add_test(NAME install.debian_package
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR}/tests/install/start.txt)
    set_tests_properties(install.debian_package PROPERTIES LABELS install TIMEOUT 180)
  endif()
  add_test(NAME e2e.wardrobe_settings
           COMMAND ${CMAKE_COMMAND} -DRAVLO=$<TARGET_FILE:ravlo> -DSOURCE=${CMAKE_SOURCE_DIR}
                   -DSCRIPT=${CMAKE_SOURCE_DIR}/tests/install/wardrobe_settings.txt
                   -DOUT=${CMAKE_BINARY_DIR}/e2e-out/wardrobe_settings -P ${CMAKE_SOURCE_DIR}/tests/run_scenario.cmake)
  set_tests_properties(e2e.wardrobe_settings PROPERTIES LABELS e2e ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  if(RAVLO_APPSTREAMCLI)
    add_test(NAME install.metainfo
             COMMAND ${RAVLO_APPSTREAMCLI} validate --no-net ${CMAKE_SOURCE_DIR}/packaging/io.ravlo.Ravlo.metainfo.xml)
    set_tests_properties(install.metainfo PROPERTIES LABELS install)
  endif()
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ravlo developers")
set(CPACK_PACKAGE_CONTACT "The Ravlo developers <ravlo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dress-up game for young children")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick the girl Ravlo or her mother, dress her with clothes from two wardrobe boxes and take\n\
her photo in front of the camera picture. Made for children from three to seven: no text to\n\
read, no shop, no adverts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(RAVLO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(RAVLO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The audio device opens SDL_mixer at run time, so the linked libraries do not name it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
else()
  # Without dpkg-dev the runtime libraries of Debian 12 are named by hand.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libsdl2-2.0-0, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libbox2d2, libpugixml1v5, libv4l-0, libstdc++6, libc6")
endif()
include(CPack)
