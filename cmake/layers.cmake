# Which headers each layer may not include (docs/architecture.md), made into include errors: a
# target gets a folder of stand-in headers searched before every other folder, and each stand-in
# stops the compile with a message naming the rule. New headers of a guarded folder get their
# stand-ins at the next configure (the globs re-run on every build).

set(TILTRACE_LAYER_GUARDS_DIR "${CMAKE_BINARY_DIR}/layer-guards")

# The libraries that only the engine's parts may include, by the header a source names.
set(TILTRACE_LIBRARY_HEADERS
  SDL.h SDL2/SDL.h GLES3/gl3.h GLES2/gl2.h EGL/egl.h AL/al.h AL/alc.h curl/curl.h sqlite3.h
  btBulletCollisionCommon.h btBulletDynamicsCommon.h stb_image.h stb_image_write.h
  stb_truetype.h emscripten.h emscripten/fetch.h)

# tiltrace_guard_includes(TARGET LAYER [LIBRARIES] [FOLDERS folder...] [EXCEPT header...])
# LIBRARIES forbids the libraries above; each FOLDERS entry (relative to src/, e.g. "race" or
# "engine/sdl") forbids that folder's headers; EXCEPT lets named headers ("race/x.h") through.
function(tiltrace_guard_includes target layer)
  cmake_parse_arguments(PARSE_ARGV 2 guard "LIBRARIES" "" "FOLDERS;EXCEPT")
  set(dir "${TILTRACE_LAYER_GUARDS_DIR}/${target}")
  set(forbidden)
  if(guard_LIBRARIES)
    foreach(header ${TILTRACE_LIBRARY_HEADERS})
      list(APPEND forbidden "${header}|${layer} code uses the engine, not this library directly")
    endforeach()
  endif()
  foreach(folder ${guard_FOLDERS})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/src"
      "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
    foreach(header ${headers})
      if(NOT header IN_LIST guard_EXCEPT)
        list(APPEND forbidden "${header}|${layer} code may not include ${folder}/ headers")
      endif()
    endforeach()
  endforeach()
  file(REMOVE_RECURSE "${dir}")
  foreach(entry ${forbidden})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 header)
    list(GET parts 1 reason)
    file(WRITE "${dir}/${header}" "#error \"${header}: ${reason} (docs/architecture.md)\"\n")
  endforeach()
  file(MAKE_DIRECTORY "${dir}")
  target_include_directories(${target} BEFORE PRIVATE "${dir}")
endfunction()
