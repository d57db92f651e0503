# The browser build, configured with Debian's emscripten (`emcmake cmake -S . -B build-web`, see
# scripts/build-web.sh): the libraries the top-level CMakeLists.txt lists (web in place of sdl)
# linked into vantrel.js and vantrel.wasm, with the game's data preloaded and a page of our own,
# index.html. Included before the libraries; vantrel_add_web_page adds the program after them.

# Emscripten must not see /usr/include (its own libc headers would clash with the system's): GLM,
# header-only, is reached through a folder that holds nothing but a link to it.
set(VANTREL_WEB_GLM_DIR ${CMAKE_BINARY_DIR}/glm-only)
file(MAKE_DIRECTORY ${VANTREL_WEB_GLM_DIR})
if(NOT EXISTS ${VANTREL_WEB_GLM_DIR}/glm)
  file(CREATE_LINK /usr/include/glm ${VANTREL_WEB_GLM_DIR}/glm SYMBOLIC)
endif()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${VANTREL_WEB_GLM_DIR})

# Exceptions are ignored by default under emscripten; the game reports start-up failures by them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The fonts come as atlas files made by make_font_atlases of a native build (the browser has no
# FreeType), at the scales of the controls the page may choose from devicePixelRatio.
set(VANTREL_WEB_UI_SCALES "1,1.25,1.5,1.75,2" CACHE STRING
    "Scales of the controls and texts the page offers (atlases are made for each)")
set(VANTREL_FONT_ATLAS_TOOL "" CACHE FILEPATH
    "make_font_atlases of a native build (scripts/build-web.sh builds it)")
if(NOT EXISTS "${VANTREL_FONT_ATLAS_TOOL}")
  message(FATAL_ERROR "The browser build needs VANTREL_FONT_ATLAS_TOOL, the native build's "
                      "make_font_atlases: build it with scripts/build-web.sh")
endif()
set(VANTREL_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fonts.made
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTREL_WEB_FONTS}
  COMMAND ${VANTREL_FONT_ATLAS_TOOL} --scales ${VANTREL_WEB_UI_SCALES} --out ${VANTREL_WEB_FONTS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/fonts.made
  DEPENDS ${VANTREL_FONT_ATLAS_TOOL}
  COMMENT "Making the fonts' atlases for the browser" VERBATIM)
add_custom_target(vantrel_font_atlases DEPENDS ${CMAKE_BINARY_DIR}/fonts.made)

# The page's program sits at the root of the browser's file system, its data in /data.
set(VANTREL_APP_ID io.github.vantrel.Vantrel)
set(VANTREL_DATA_FROM_PROGRAM "data")
configure_file(src/build_config.h.in ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)

# The program and its page, once the top-level CMakeLists.txt has added the libraries (with
# src/web in place of src/sdl).
function(vantrel_add_web_page)
  add_executable(vantrel src/app/web_main.cpp)
  target_link_libraries(vantrel PRIVATE vantrel_app vantrel_web)
  set_target_properties(vantrel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page
                                           SUFFIX ".js")
  set(VANTREL_WEB_PRE_JS ${CMAKE_SOURCE_DIR}/web/pre.js)
  target_link_options(vantrel PRIVATE
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS]
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    --pre-js ${VANTREL_WEB_PRE_JS}
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${VANTREL_WEB_FONTS}@/fonts")
  add_dependencies(vantrel vantrel_font_atlases)
  target_compile_definitions(vantrel PRIVATE VANTREL_WEB_UI_SCALES="${VANTREL_WEB_UI_SCALES}"
                                             VANTREL_WEB_FONTS="/fonts")
  set_property(TARGET vantrel APPEND PROPERTY LINK_DEPENDS ${VANTREL_WEB_PRE_JS})
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_link_options(vantrel PRIVATE -O2)
  endif()

  # The page beside the program.
  add_custom_command(TARGET vantrel POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
            ${CMAKE_BINARY_DIR}/page/index.html
    VERBATIM)
endfunction()
