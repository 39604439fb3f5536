# Installing and packaging. `cmake --install BUILD --prefix P` lays the game out from GNUInstallDirs:
# the binary in P/games (CMAKE_INSTALL_BINDIR, where Debian and the FHS put games; -D it to bin for a
# home install), its content in P/share/ravlo (data/ and scenes/, found from the binary by the relative
# path this file passes to the code, so any prefix and layout work), the launcher, the icon theme
# entries, the AppStream metadata, the manual page, the copyright and the changelog. `cpack -G DEB`
# (from the build folder) wraps the same install into a Debian package for /usr.

set(RAVLO_BINDIR_HELP "Where the game's binary goes (games, or bin for a home install)")
set(CMAKE_INSTALL_BINDIR games CACHE PATH ${RAVLO_BINDIR_HELP})
# Build folders configured before games became the default hold GNUInstallDirs' own default.
get_property(RAVLO_BINDIR_CACHED_HELP CACHE CMAKE_INSTALL_BINDIR PROPERTY HELPSTRING)
if(RAVLO_BINDIR_CACHED_HELP STREQUAL "User executables (bin)" AND CMAKE_INSTALL_BINDIR STREQUAL "bin")
  set(CMAKE_INSTALL_BINDIR games CACHE PATH ${RAVLO_BINDIR_HELP} FORCE)
endif()
include(GNUInstallDirs)

set(RAVLO_APP_ID io.ravlo.Ravlo)
set(RAVLO_SUMMARY "dress-up game for young children")
set(RAVLO_CONTENT_DIR ${CMAKE_INSTALL_DATADIR}/ravlo)
# The engine finds the content at <binary's folder>/ENGINE_DATA_FROM_BINARY/<game's name>.
file(RELATIVE_PATH RAVLO_DATA_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
target_compile_definitions(ravlo_core PRIVATE ENGINE_DATA_FROM_BINARY="${RAVLO_DATA_FROM_BINARY}")

set(RAVLO_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# The icon in every size, rasterised from packaging/icon.svg by the game's own SVG rasteriser.
add_executable(ravlo_render_icon ${CMAKE_SOURCE_DIR}/packaging/render_icon.cpp)
target_compile_options(ravlo_render_icon PRIVATE ${RAVLO_WARNINGS})
target_link_libraries(ravlo_render_icon PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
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

# Debian's documentation files: the changelog and the manual page compressed reproducibly (gzip -9n).
find_program(RAVLO_GZIP gzip REQUIRED)
find_program(RAVLO_HELP2MAN help2man REQUIRED)
set(RAVLO_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${RAVLO_DOC_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${RAVLO_DOC_DIR}/changelog
  COMMAND ${RAVLO_GZIP} -9nf ${RAVLO_DOC_DIR}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
# The manual page is the --help text, so the two never disagree.
add_custom_command(
  OUTPUT ${RAVLO_DOC_DIR}/ravlo.6.gz
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${RAVLO_HELP2MAN} --no-info --section=6
          --name=${RAVLO_SUMMARY} --include=${CMAKE_SOURCE_DIR}/packaging/ravlo.h2m
          --output=${RAVLO_DOC_DIR}/ravlo.6 $<TARGET_FILE:ravlo>
  COMMAND ${RAVLO_GZIP} -9nf ${RAVLO_DOC_DIR}/ravlo.6
  DEPENDS ravlo ${CMAKE_SOURCE_DIR}/packaging/ravlo.h2m
  COMMENT "Making the manual page from ravlo --help"
  VERBATIM)
add_custom_target(ravlo_docs ALL DEPENDS ${RAVLO_DOC_DIR}/changelog.gz ${RAVLO_DOC_DIR}/ravlo.6.gz)

# The pictures are installed packed (NAME.svg.zst, unpacked at load by engine/render/Sprite.cpp): SVG
# text packs about 5.7 to 1, so the 3.1 MB of data/sprites install as 0.55 MB. Zstandard rather than
# gzip: it unpacks at about 1.8 GB/s against zlib's 0.4, so a scene load spends well under a
# millisecond on it. The unpacked text is the source file's, byte for byte, so pictures kept in a
# player's cache stay valid.
find_program(RAVLO_ZSTD zstd REQUIRED)
file(GLOB RAVLO_SVG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/sprites/*.svg)
set(RAVLO_PACKED_SPRITES)
foreach(svg ${RAVLO_SVG_SOURCES})
  get_filename_component(name ${svg} NAME)
  set(packed ${CMAKE_BINARY_DIR}/packed-sprites/${name}.zst)
  add_custom_command(
    OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packed-sprites
    COMMAND ${RAVLO_ZSTD} -19 -q -f ${svg} -o ${packed}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND RAVLO_PACKED_SPRITES ${packed})
endforeach()
add_custom_target(ravlo_sprites ALL DEPENDS ${RAVLO_PACKED_SPRITES})

install(TARGETS ravlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/scenes DESTINATION ${RAVLO_CONTENT_DIR}
        PATTERN "*.md" EXCLUDE PATTERN "*.svg" EXCLUDE)
install(FILES ${RAVLO_PACKED_SPRITES} DESTINATION ${RAVLO_CONTENT_DIR}/data/sprites)
install(FILES ${RAVLO_DOC_DIR}/ravlo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${RAVLO_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${RAVLO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${RAVLO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ravlo.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${RAVLO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(RAVLO_TESTS)
  # The layout the tests check: the binary's folder and the content's, relative to the prefix.
  set(RAVLO_LAYOUT ${CMAKE_INSTALL_BINDIR} ${RAVLO_CONTENT_DIR})
  add_test(NAME install.temp_root
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/tests/install/start.txt ${RAVLO_LAYOUT})
  set_tests_properties(install.temp_root PROPERTIES LABELS install TIMEOUT 120)
  add_test(NAME install.debian_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/tests/install/start.txt ${RAVLO_LAYOUT})
  set_tests_properties(install.debian_package PROPERTIES LABELS install TIMEOUT 300)
  add_test(NAME e2e.wardrobe_settings
           COMMAND ${CMAKE_COMMAND} -DRAVLO=$<TARGET_FILE:ravlo> -DSOURCE=${CMAKE_SOURCE_DIR}
                   -DSCRIPT=${CMAKE_SOURCE_DIR}/tests/install/wardrobe_settings.txt
                   -DOUT=${CMAKE_BINARY_DIR}/e2e-out/wardrobe_settings -P ${CMAKE_SOURCE_DIR}/tests/run_scenario.cmake)
  set_tests_properties(e2e.wardrobe_settings PROPERTIES LABELS e2e ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ravlo developers")
set(CPACK_PACKAGE_CONTACT "Ravlo developers <ravlo-devel@lists.ravlo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${RAVLO_SUMMARY})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ravlo.org/")
# dpkg wraps nothing itself: every line of the long description stays under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Pick the girl Ravlo or her mother, dress her with clothes from two\n\
wardrobe boxes and take her photo in front of the camera picture.\n\
Made for children from three to seven: no text to read, no shop, no\n\
adverts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(RAVLO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(RAVLO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev the runtime libraries of Debian 12 are named by hand.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libsdl2-2.0-0, libsdl2-image-2.0-0, libvorbisfile3, libbox2d2, libpugixml1v5, libv4l-0, libzstd1, libstdc++6, libc6")
endif()
include(CPack)
