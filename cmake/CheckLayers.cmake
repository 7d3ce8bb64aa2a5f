# Checks every #include of the game's sources against the module rules, so
# that a game file that reaches for SQLite, curl, SDL or OpenGL, or a lower
# module that includes a higher one, fails the build instead of a review.
# Run as `cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckLayers.cmake`.

# Which project folders each module may include (prefix match on the path
# inside src/; a module always includes itself).
# The engine has floors: the core (objects, components, the frame loop)
# uses nothing above it; scene, media, store, net and device stand on it
# (the device's toast draws on the scene's canvas); the runtime, the one
# place the engine is put together, stands on them all.
set(allow_engine_core "engine/core/")
set(allow_engine_scene "engine/core/;engine/scene/")
set(allow_engine_media "engine/core/;engine/media/")
set(allow_engine_store "engine/core/;engine/store/")
set(allow_engine_net "engine/core/;engine/net/")
set(allow_engine_device "engine/core/;engine/device/;engine/scene/")
set(allow_engine_runtime "engine/")
set(allow_backends_gl "engine/;backends/gl/")
set(allow_backends_sdl "engine/;backends/gl/;backends/sdl/")
set(allow_backends_desktop "engine/;backends/desktop/")
set(allow_backends_web "engine/;backends/gl/;backends/web/")
set(allow_game "engine/;game/")
set(allow_content "engine/;game/;content/")
set(allow_app "engine/;backends/;game/;content/;app/")
set(allow_server "engine/store/;engine/core/Log.h;engine/core/Result.h;engine/core/CommandLine.h;engine/core/Random.h")

# Third-party headers and the modules that may include them; any other
# system header (the standard library, POSIX, GLM) is open to all. cpp-httplib
# is only for the tests' peers and clients, which this does not check.
set(third_party
  "sqlite3.h=engine/store/,server"
  "curl/=engine/net/"
  "toml++/=engine/store/"
  "libdeflate.h=engine/media/,server"
  "stb_image.h=engine/media/"
  "hb.h=engine/media/"
  "hb-=engine/media/"
  "ft2build.h=engine/media/"
  "freetype/=engine/media/"
  "stb_image_write.h=engine/media/,backends/sdl/,backends/web/,server"
  "sndfile=engine/media/"
  "turbojpeg.h=engine/media/"
  "vorbis/=engine/media/AudioDecodeWeb.cpp"
  "SDL=backends/sdl/,backends/gl/"
  "gio/=backends/desktop/PortalChooser.cpp,tests/"
  "epoxy/=backends/gl/"
  "GL/=backends/gl/"
  "GLES=backends/gl/"
  "emscripten=backends/web/,engine/net/FetchWeb.cpp"
  "AL/=backends/web/"
  "microhttpd.h=server"
  "libpq-fe.h=server"
  "unicode/=server"
  "httplib.h=tests/"
  "nlohmann/=game/,app/,server")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/server/*.h ${SOURCE_DIR}/server/*.cpp)

set(problems "")
foreach(file ${files})
  if(file MATCHES "^server/")
    set(rel "server")
    set(module "server")
  else()
    string(REGEX REPLACE "^src/" "" rel "${file}")
    string(REGEX MATCH "^[^/]+" top "${rel}")
    if(top STREQUAL "backends" OR top STREQUAL "engine")
      string(REGEX MATCH "^[^/]+/[^/]+" module "${rel}")
      string(REPLACE "/" "_" module "${module}")
    else()
      set(module "${top}")
    endif()
  endif()
  if(NOT DEFINED allow_${module})
    string(APPEND problems "${file}: in no known module\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    # A project header is held to the same rules however it is spelled
    # ("content/..." or <content/...>).
    set(project_header FALSE)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(project_header TRUE)
    elseif(line MATCHES "#[ \t]*include[ \t]*<((engine|game|content|app|backends)/[^>]+)>")
      set(project_header TRUE)
    endif()
    if(project_header)
      set(inc "${CMAKE_MATCH_1}")
      if(NOT inc MATCHES "/")
        continue()  # a file beside it
      endif()
      set(ok FALSE)
      if(module STREQUAL "app" OR module STREQUAL "content" OR module STREQUAL "game")
        if(inc MATCHES "^${module}/")
          set(ok TRUE)
        endif()
      elseif(module MATCHES "^backends_(.*)$")
        if(inc MATCHES "^backends/${CMAKE_MATCH_1}/")
          set(ok TRUE)
        endif()
      endif()
      foreach(prefix ${allow_${module}})
        string(FIND "${inc}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND problems "${file}: ${module} may not include \"${inc}\"\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(inc "${CMAKE_MATCH_1}")
      foreach(entry ${third_party})
        string(FIND "${entry}" "=" eq)
        string(SUBSTRING "${entry}" 0 ${eq} header)
        math(EXPR from "${eq} + 1")
        string(SUBSTRING "${entry}" ${from} -1 users)
        string(REPLACE "," ";" users "${users}")
        string(FIND "${inc}" "${header}" at)
        if(at EQUAL 0)
          set(ok FALSE)
          foreach(user ${users})
            string(FIND "${rel}" "${user}" uat)
            if(uat EQUAL 0 OR (user STREQUAL "server" AND module STREQUAL "server"))
              set(ok TRUE)
            endif()
          endforeach()
          if(NOT ok)
            string(APPEND problems "${file}: ${module} may not include <${inc}>\n")
          endif()
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Module rules broken (docs/architecture.md, \"Modules\"):\n${problems}")
endif()
file(WRITE ${STAMP} "ok\n")
