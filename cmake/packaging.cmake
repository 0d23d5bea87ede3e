# packaging.cmake - Debian packages through CPack: one package per install component.
#
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DTSX_BUILD_TESTS=OFF
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
#
# (mazeblast's launcher goes to games/ with -DMAZEBLAST_BINDIR=games, as Debian keeps games.)
# libtessarix4 (the shared library), libtessarix-dev (headers, link name, pkg-config file,
# CMake package), tessarix-dpf (the package tool and its bash completion), mazeblast (the
# game and its data). Each carries its copyright file and a changelog under
# share/doc/<package>, as Debian asks.

set(TSX_DEB_COMPONENTS runtime dev)
if(TARGET dpf)
  list(APPEND TSX_DEB_COMPONENTS dpf)
endif()
if(TARGET mazeblast)
  list(APPEND TSX_DEB_COMPONENTS mazeblast)
endif()
set(TSX_DEB_NAME_runtime libtessarix${PROJECT_VERSION_MAJOR})
set(TSX_DEB_NAME_dev libtessarix-dev)
set(TSX_DEB_NAME_dpf tessarix-dpf)
set(TSX_DEB_NAME_mazeblast mazeblast)

# The changelog every package carries, compressed as Debian wants it (gzip -9n).
string(TIMESTAMP TSX_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(TSX_DEB_MAINTAINER "Tessarix developers <tessarix-devel@example.org>")
foreach(component ${TSX_DEB_COMPONENTS})
  set(package ${TSX_DEB_NAME_${component}})
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/${package}/changelog)
  file(WRITE ${changelog}
       "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
       "  * Release ${PROJECT_VERSION}.\n\n"
       " -- ${TSX_DEB_MAINTAINER}  ${TSX_DEB_DATE}\n")
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -9nf -k ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the changelog of ${package}")
  add_custom_target(tsx_changelog_${component} ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TSX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Tessarix developers")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${TSX_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessarix.invalid/")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)
set(TSX_DEB_SAME "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TSX_DEB_NAME_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)  # only the runtime package holds a library
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "2D game kit on SDL 1.2 - shared library
Tessarix wraps SDL 1.2, SDL_mixer, SMPEG and SDL_net for 2D games: a
fixed-rate frame loop, resource packages, tiles, bitmap fonts, animated
sprites, GUI buttons, screen effects, sound, films and a TCP client/server
layer.

This package holds the shared library games run with.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${TSX_DEB_NAME_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${TSX_DEB_NAME_runtime} ${TSX_DEB_SAME}, libsdl1.2-dev, pkgconf | pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION "2D game kit on SDL 1.2 - development files
Tessarix wraps SDL 1.2 and its companion libraries for 2D games.

This package holds what a game is built with: the headers, the link name of
the library, the pkg-config file tessarix.pc and the CMake package
(find_package(tessarix), target tessarix::tessarix).")

# The programs' own dependencies on the system's libraries, besides this kit's library.
set(TSX_DEB_PROGRAM_DEPENDS "${TSX_DEB_NAME_runtime} ${TSX_DEB_SAME}, libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1 (>= 3.0), libsdl1.2debian (>= 1.2.11)")
set(CPACK_DEBIAN_DPF_PACKAGE_NAME ${TSX_DEB_NAME_dpf})
set(CPACK_DEBIAN_DPF_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DPF_PACKAGE_DEPENDS "${TSX_DEB_PROGRAM_DEPENDS}")
set(CPACK_DEBIAN_DPF_DESCRIPTION "2D game kit on SDL 1.2 - DPF package tool
dpf lists, builds, extracts, verifies, protects and converts the DPF resource
packages that Tessarix games load their pictures, fonts, sprites, buttons,
sounds and music from. A bash completion comes with it.")

set(CPACK_DEBIAN_MAZEBLAST_PACKAGE_NAME ${TSX_DEB_NAME_mazeblast})
set(CPACK_DEBIAN_MAZEBLAST_PACKAGE_SECTION games)
set(CPACK_DEBIAN_MAZEBLAST_PACKAGE_DEPENDS "${TSX_DEB_PROGRAM_DEPENDS}")
set(CPACK_DEBIAN_MAZEBLAST_DESCRIPTION "two-player maze bomb game
Two players share one keyboard in a 20 x 14 maze, or play across the network:
drop bombs, break the brick walls and keep out of the flames. Games can be
recorded and replayed. Written with the Tessarix 2D game kit.")

include(CPack)
