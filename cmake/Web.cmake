# The browser build's libraries, built by scripts/web.sh from Debian's sources
# into POPIT_WEB_DEPS, offered under the names the desktop build finds them by.
if(NOT POPIT_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs its libraries: build it with scripts/web.sh")
endif()
set(WEB_INC ${POPIT_WEB_DEPS}/include)
set(WEB_LIB ${POPIT_WEB_DEPS}/lib)
include_directories(SYSTEM ${WEB_INC})
# Debian's emcc finds its JavaScript tools (the linker's optimizer) only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

function(popit_web_lib target)
  add_library(${target} INTERFACE IMPORTED)
  set(libs)
  foreach(l ${ARGN})
    list(APPEND libs ${WEB_LIB}/lib${l}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
popit_web_lib(SQLite::SQLite3 sqlite3)
popit_web_lib(PkgConfig::TOMLPP)
popit_web_lib(PkgConfig::STB stb deflate)
# The Ogg Vorbis decoder for browsers without one, in place of libsndfile (the
# browser decodes MP3 itself); JPEGs go through stb_image.
popit_web_lib(PkgConfig::MEDIADEC vorbis ogg)
popit_web_lib(nlohmann_json::nlohmann_json)
# Text: HarfBuzz's shaping and FreeType's glyphs.
popit_web_lib(PkgConfig::TEXTSHAPE harfbuzz freetype)
set_target_properties(PkgConfig::TEXTSHAPE PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
  "${WEB_INC}/harfbuzz;${WEB_INC}/freetype2")
popit_web_lib(GTest::gtest_main gtest_main gtest)
popit_web_lib(GTest::gmock gmock gtest)

# toml++ reports a bad file by throwing, and the program catches a scene's failure.
# clang 14 warns that its coroutine header goes in a later version; it is the only one libc++ 13 has.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# Optimised for size: the page is downloaded before it plays, and its frame
# is far below a phone's budget either way.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-Os -flto)
  add_link_options(-Os -flto)
endif()

# The page: the program (popit.js, popit.wasm), the fonts cut to the characters
# the game shows, the page of our own, its manifest, icons and service worker.
function(popit_web_page target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(fonts ${CMAKE_BINARY_DIR}/fonts)
  find_program(PYFTSUBSET pyftsubset REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/content/*.cpp ${CMAKE_SOURCE_DIR}/src/game/*.cpp
       ${CMAKE_SOURCE_DIR}/src/engine/core/Translate.cpp)
  # The Latin fonts go in the first download (popit.data); the other scripts'
  # into site/fonts/, fetched when a language or a typed name needs them.
  set(packs)
  foreach(f DejaVuSansExtended.ttf DejaVuSansExtended-Bold.ttf NotoSansArabic-Regular.ttf NotoSansArabic-Bold.ttf NotoSansDevanagari-Regular.ttf
      NotoSansDevanagari-Bold.ttf NotoSansCJK-Regular.ttf NotoSansHangul-Regular.ttf LanguageNames-Cyrillic.ttf
      LanguageNames-Arabic.ttf LanguageNames-Devanagari.ttf LanguageNames-Japanese.ttf LanguageNames-Korean.ttf)
    list(APPEND packs ${site}/fonts/${f})
  endforeach()
  file(GLOB_RECURSE catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.po ${CMAKE_SOURCE_DIR}/data/*.po
    ${CMAKE_SOURCE_DIR}/po/*.po)
  add_custom_command(OUTPUT ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf ${packs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web_fonts.py ${CMAKE_SOURCE_DIR} ${fonts} ${site}/fonts
            ${CMAKE_BINARY_DIR}/locale
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web_fonts.py ${text_sources} ${catalogues} popit_locale
    COMMENT "Cutting the fonts down to the game's characters")
  add_custom_target(popit_web_fonts DEPENDS ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf ${packs})

  file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/backends/web/page/*)
  # The service worker is written after linking, named after the build, and
  # the page then too, with the program's size.
  list(FILTER page_files EXCLUDE REGEX ".*/(sw\\.js|index\\.html)$")
  set(page_out)
  foreach(f ${page_files})
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${site}/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${site}/${n} DEPENDS ${f})
    list(APPEND page_out ${site}/${n})
  endforeach()
  add_custom_command(OUTPUT ${site}/icon-192.png ${site}/icon-512.png
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web_icons.py ${site}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web_icons.py)
  # Each language's words and country names beside the page, fetched when
  # it is spoken (the first download carries none of them).
  foreach(lang ${POPIT_LANGUAGES})
    set(from ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES)
    foreach(domain popit iso_3166-1)
      add_custom_command(OUTPUT ${site}/locale/${lang}/${domain}.mo
        COMMAND ${CMAKE_COMMAND} -E copy ${from}/${domain}.mo ${site}/locale/${lang}/${domain}.mo
        DEPENDS ${from}/${domain}.mo popit_locale)
      list(APPEND page_out ${site}/locale/${lang}/${domain}.mo)
    endforeach()
  endforeach()
  add_custom_target(popit_web_site ALL DEPENDS ${page_out} ${site}/icon-192.png ${site}/icon-512.png)

  add_dependencies(${target} popit_web_fonts popit_web_site popit_locale)
  # Written again whenever any file it caches changes.
  add_custom_command(OUTPUT ${site}/sw.js ${site}/index.html
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/backends/web/page/sw.js
            -DPAGE=${CMAKE_SOURCE_DIR}/src/backends/web/page/index.html -P ${CMAKE_SOURCE_DIR}/cmake/WebVersion.cmake
    DEPENDS ${target} ${page_out} ${packs} ${site}/icon-192.png ${site}/icon-512.png
            ${CMAKE_SOURCE_DIR}/src/backends/web/page/sw.js ${CMAKE_SOURCE_DIR}/src/backends/web/page/index.html
            ${CMAKE_SOURCE_DIR}/cmake/WebVersion.cmake)
  add_custom_target(popit_web_worker ALL DEPENDS ${site}/sw.js)
  # Packed again when a font changes.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site}
    LINK_DEPENDS
    "${fonts}/DejaVuSans.ttf;${CMAKE_SOURCE_DIR}/src/backends/web/library.js;${CMAKE_SOURCE_DIR}/src/backends/web/pre.js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1
    -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS -lopenal -lidbfs.js
    --js-library ${CMAKE_SOURCE_DIR}/src/backends/web/library.js --pre-js ${CMAKE_SOURCE_DIR}/src/backends/web/pre.js
    # SHELL: keeps every flag; CMake folds repeated link options into one.
    "SHELL:--preload-file ${fonts}@/fonts")
endfunction()

# The headless suites, run under node (CMake's cross-compiling emulator) with
# the machine's files reachable. Left out: files that start programs, fork,
# serve HTTP or open the desktop back ends, and the media suite, whose tests
# write their files with the desktop's encoders.
function(popit_web_tests)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    get_filename_component(suite ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR suite MATCHES "^(support|media|window|desktop|localservices|app)$")
      continue()
    endif()
    file(GLOB all_src CONFIGURE_DEPENDS ${dir}/*.cpp)
    set(suite_src)
    foreach(f ${all_src})
      file(READ ${f} text)
      # And the test's own headers beside it or in tests/support.
      string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
      foreach(inc ${includes})
        string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${inc}")
        foreach(at ${dir}/${name} ${CMAKE_SOURCE_DIR}/tests/${name})
          if(EXISTS ${at})
            file(READ ${at} more)
            string(APPEND text "${more}")
          endif()
        endforeach()
      endforeach()
      if(NOT text MATCHES "httplib|LocalServices|ServicesProcess|fork\\(|backends/|HttpPeer|Process\\.h|app/Game\\.h")
        list(APPEND suite_src ${f})
      endif()
    endforeach()
    if(suite_src)
      add_executable(test_${suite} ${suite_src})
      add_dependencies(test_${suite} popit_locale)
      target_include_directories(test_${suite} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(test_${suite} PRIVATE popit_app GTest::gtest_main GTest::gmock SQLite::SQLite3 PkgConfig::STB)
      target_compile_definitions(test_${suite} PRIVATE POPIT_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                        POPIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      target_link_options(test_${suite} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
        -sINITIAL_MEMORY=134217728 --pre-js ${CMAKE_SOURCE_DIR}/tests/support/node_env.js)
      set_property(TARGET test_${suite} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/node_env.js)
      add_test(NAME web_${suite} COMMAND test_${suite})
      # The page's own fonts: the cut Latin ones and every pack.
      set_tests_properties(web_${suite} PROPERTIES TIMEOUT 600
        ENVIRONMENT "POPIT_FONT_DIR=${CMAKE_BINARY_DIR}/fonts:${CMAKE_BINARY_DIR}/site/fonts")
    endif()
  endforeach()

  # The page in headless Chromium, through touch events.
  find_program(CHROMIUM chromium)
  find_program(NODE node)
  if(CHROMIUM AND NODE)
    add_test(NAME web_page COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/browser/page_test.mjs ${CMAKE_BINARY_DIR}/site
      ${CMAKE_SOURCE_DIR})
    set_tests_properties(web_page PROPERTIES TIMEOUT 900 PROCESSORS 2)
    # Storage refused and full, files that are not what they say, services away, a save hidden.
    add_test(NAME web_bad_input COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/browser/bad_input_test.mjs
      ${CMAKE_BINARY_DIR}/site ${CMAKE_SOURCE_DIR})
    set_tests_properties(web_bad_input PROPERTIES TIMEOUT 900 PROCESSORS 2)
    # The browser's language, its country names fetched, and the language button.
    add_test(NAME web_language COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/browser/language_test.mjs
      ${CMAKE_BINARY_DIR}/site ${CMAKE_SOURCE_DIR})
    set_tests_properties(web_language PROPERTIES TIMEOUT 300 PROCESSORS 2)
  else()
    foreach(name web_page web_bad_input)
      add_test(NAME ${name} COMMAND sh -c "echo '${name}: skipped, chromium is missing (scripts/setup.sh installs it)'; exit 77")
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endforeach()
  endif()
  # The same player's short way in the two other engines: Firefox through
  # WebDriver BiDi, WebKitGTK through WebKitWebDriver, both in a window under Xvfb.
  find_program(FIREFOX firefox-esr)
  find_program(WEBKIT_DRIVER WebKitWebDriver)
  find_program(XVFB_RUN xvfb-run)
  foreach(engine firefox webkit)
    if(engine STREQUAL "firefox")
      set(have ${FIREFOX})
      set(package firefox-esr)
    else()
      set(have ${WEBKIT_DRIVER})
      set(package webkit2gtk-driver)
    endif()
    if(have AND NODE AND XVFB_RUN)
      add_test(NAME web_${engine} COMMAND ${NODE} --experimental-websocket ${CMAKE_SOURCE_DIR}/tests/browser/engines_test.mjs
        ${CMAKE_BINARY_DIR}/site ${CMAKE_SOURCE_DIR} ${engine})
      set_tests_properties(web_${engine} PROPERTIES TIMEOUT 300 PROCESSORS 2)
    else()
      add_test(NAME web_${engine} COMMAND sh -c "echo 'web_${engine}: skipped, ${package} or xvfb is missing (scripts/setup.sh installs them)'; exit 77")
      set_tests_properties(web_${engine} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endforeach()
endfunction()
