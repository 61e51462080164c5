# The browser build (emscripten): the game as tiltrace.js + tiltrace.wasm + tiltrace.data beside
# the page of web/, in build/web/site. SDL2, Bullet and SQLite come compiled for WebAssembly from
# Debian's source packages (scripts/web-deps.sh); the header-only libraries are Debian's own; the
# generated scenes come from the desktop build, whose tools make them.
set(TILTRACE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "SDL2, Bullet and SQLite for WebAssembly (scripts/web-deps.sh)")
set(TILTRACE_HOST_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/release" CACHE PATH
    "The desktop build: its generated content, score server and headless game")
foreach(library SDL2 BulletDynamics BulletCollision LinearMath sqlite3)
  if(NOT EXISTS "${TILTRACE_WEB_DEPS}/lib/lib${library}.a")
    message(FATAL_ERROR "${TILTRACE_WEB_DEPS}/lib/lib${library}.a is missing: run scripts/web-deps.sh")
  endif()
endforeach()

# Exceptions are caught in the game (content errors, HTTP completions), as on the desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten's libc++ has coroutines only as <experimental/coroutine>: cmake/web-include gives
# them their standard names.
add_compile_options(-fcoroutines-ts -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-include")
# Emscripten's <AL/alc.h> has no calling-convention macro; its functions need none.
add_compile_definitions(ALC_APIENTRY=)

# Debian's header-only libraries, seen through a folder of their own so that the rest of the
# host's /usr/include stays out of the WebAssembly build.
set(TILTRACE_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TILTRACE_HOST_HEADERS}")
foreach(dir nlohmann glm)
  if(NOT EXISTS "${TILTRACE_HOST_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${TILTRACE_HOST_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${TILTRACE_HOST_HEADERS}")

set(BULLET_INCLUDE_DIRS "${TILTRACE_WEB_DEPS}/include/bullet")
set(BULLET_LIBRARIES "${TILTRACE_WEB_DEPS}/lib/libBulletDynamics.a"
    "${TILTRACE_WEB_DEPS}/lib/libBulletCollision.a" "${TILTRACE_WEB_DEPS}/lib/libLinearMath.a")
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${TILTRACE_WEB_DEPS}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${TILTRACE_WEB_DEPS}/include")
add_library(tiltrace_web_sdl2 INTERFACE)
target_include_directories(tiltrace_web_sdl2 SYSTEM INTERFACE "${TILTRACE_WEB_DEPS}/include/SDL2")
target_link_libraries(tiltrace_web_sdl2 INTERFACE "${TILTRACE_WEB_DEPS}/lib/libSDL2.a")

# In the browser the content is packed at fixed places of the in-memory file system.
set(TILTRACE_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")
set(TILTRACE_GENERATED_CONTENT_DIR "${TILTRACE_HOST_BUILD_DIR}/content")
set(TILTRACE_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set(TILTRACE_RUNTIME_CONTENT_DIRS "/content:/generated")
if(NOT EXISTS "${TILTRACE_GENERATED_CONTENT_DIR}/scenes")
  message(FATAL_ERROR "${TILTRACE_GENERATED_CONTENT_DIR} has no generated scenes: build the release preset first")
endif()
include(cmake/game_pictures.cmake)
foreach(picture ${TILTRACE_GAME_PICTURES})
  if(NOT EXISTS "${TILTRACE_GENERATED_CONTENT_DIR}/pictures/${picture}")
    message(FATAL_ERROR "${TILTRACE_GENERATED_CONTENT_DIR}/pictures/${picture} is missing: build the release preset again")
  endif()
endforeach()

add_subdirectory(src)

set(TILTRACE_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set_target_properties(tiltrace PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TILTRACE_SITE_DIR}" SUFFIX ".js")
target_link_options(tiltrace PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall','FS','addRunDependency','removeRunDependency']" -lidbfs.js -lopenal
  # SHELL: each flag with its value, so CMake does not fold the repeated flag into one.
  "SHELL:--preload-file ${TILTRACE_CONTENT_DIR}@/content"
  "SHELL:--preload-file ${TILTRACE_GENERATED_CONTENT_DIR}@/generated"
  # The tracks' compact forms would add a megabyte to what a phone downloads (their JSON packs
  # far smaller), so the browser parses the JSON scenes as before.
  "SHELL:--exclude-file *.scene"
  "SHELL:--preload-file ${TILTRACE_FONT_FILE}@${TILTRACE_FONT_FILE}"
  # The drawing buffer's scale is the page's (capped and adaptive), not the device's.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/engine/web/drawing_scale.js")

# gzip'd copies of the large files, which the score server sends to browsers that take gzip
# (rather than compressing them anew for every request).
add_custom_command(OUTPUT "${TILTRACE_SITE_DIR}/tiltrace.wasm.gz" "${TILTRACE_SITE_DIR}/tiltrace.data.gz"
                          "${TILTRACE_SITE_DIR}/tiltrace.js.gz"
  COMMAND gzip -9 -k -f -n "${TILTRACE_SITE_DIR}/tiltrace.wasm" "${TILTRACE_SITE_DIR}/tiltrace.data"
          "${TILTRACE_SITE_DIR}/tiltrace.js"
  DEPENDS tiltrace
  VERBATIM)
add_custom_command(OUTPUT "${TILTRACE_SITE_DIR}/page.js.gz"
  COMMAND gzip -9 -k -f -n "${TILTRACE_SITE_DIR}/page.js"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/page.js" tiltrace_page
  VERBATIM)
add_custom_target(tiltrace_gzip ALL
  DEPENDS "${TILTRACE_SITE_DIR}/tiltrace.wasm.gz" "${TILTRACE_SITE_DIR}/tiltrace.data.gz"
          "${TILTRACE_SITE_DIR}/tiltrace.js.gz" "${TILTRACE_SITE_DIR}/page.js.gz")

# The packed content is made at link time: a changed scene, picture or font links again.
file(GLOB_RECURSE TILTRACE_PACKED_FILES CONFIGURE_DEPENDS "${TILTRACE_CONTENT_DIR}/*"
  "${TILTRACE_GENERATED_CONTENT_DIR}/*")
set_property(TARGET tiltrace APPEND PROPERTY LINK_DEPENDS ${TILTRACE_PACKED_FILES} "${TILTRACE_FONT_FILE}"
  "${CMAKE_SOURCE_DIR}/src/engine/web/drawing_scale.js")

# The page and its files beside the program.
file(GLOB TILTRACE_PAGE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
list(FILTER TILTRACE_PAGE_FILES EXCLUDE REGEX "\\.in$")
add_custom_target(tiltrace_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TILTRACE_SITE_DIR}/examples"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TILTRACE_PAGE_FILES} "${TILTRACE_SITE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/docs/examples/italy-lap.input"
          "${CMAKE_SOURCE_DIR}/docs/examples/italy-lap-30fps.input" "${TILTRACE_SITE_DIR}/examples"
  DEPENDS ${TILTRACE_PAGE_FILES}
  COMMENT "Copying the page into ${TILTRACE_SITE_DIR}")

# The service worker that keeps this version for offline play, named after what it keeps.
add_custom_target(tiltrace_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${TILTRACE_SITE_DIR}
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/web_version.cmake
  DEPENDS "${CMAKE_SOURCE_DIR}/web/service-worker.js.in" "${CMAKE_SOURCE_DIR}/cmake/web_version.cmake"
  COMMENT "Writing the service worker of this build")
add_dependencies(tiltrace_service_worker tiltrace tiltrace_page)

enable_testing()
add_subdirectory(tests/web)
