# docs.cmake - the API reference: `cmake --build BUILD --target docs` runs Debian's doxygen
# over the public headers into BUILD/docs/api/index.html. Any warning, an undocumented
# public name among them, fails the target (the warnings are in BUILD/docs/warnings.log).
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  set(TSX_DOCS_DIR ${CMAKE_CURRENT_BINARY_DIR}/docs)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/Doxyfile.in ${TSX_DOCS_DIR}/Doxyfile @ONLY)
  file(GLOB TSX_DOC_INPUTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Source/tessarix/*.h)
  add_custom_command(OUTPUT ${TSX_DOCS_DIR}/api/index.html
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${TSX_DOCS_DIR}/api
    COMMAND ${DOXYGEN_EXECUTABLE} ${TSX_DOCS_DIR}/Doxyfile
    DEPENDS ${TSX_DOCS_DIR}/Doxyfile ${TSX_DOC_INPUTS} ${CMAKE_CURRENT_SOURCE_DIR}/Source/tessarix.h
            ${CMAKE_CURRENT_SOURCE_DIR}/docs/api_main.md
    WORKING_DIRECTORY ${TSX_DOCS_DIR}
    COMMENT "Writing the API reference into ${TSX_DOCS_DIR}/api")
  add_custom_target(docs DEPENDS ${TSX_DOCS_DIR}/api/index.html)
endif()
