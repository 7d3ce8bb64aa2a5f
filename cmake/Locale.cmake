# The game's message catalogues: po/<language>.po compiled to .mo with GNU
# gettext's msgfmt, beside iso-codes' own catalogue of the country names in
# that language, all under ${CMAKE_BINARY_DIR}/locale/<language>/LC_MESSAGES
# (where the desktop program finds them beside itself, and the browser's
# packed data takes them from). Also the template of every text the code
# marks (${CMAKE_BINARY_DIR}/popit.pot), made by xgettext, which the
# catalogue test holds each language against.
# One language for each po/<language>.po; English is the code's own texts.
file(GLOB po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(POPIT_LANGUAGES)
foreach(f ${po_files})
  get_filename_component(lang ${f} NAME_WE)
  list(APPEND POPIT_LANGUAGES ${lang})
endforeach()
set(ISO_CODES_LOCALE_DIR /usr/share/locale CACHE PATH "Where iso-codes installed its iso_3166-1.mo catalogues")

find_program(MSGFMT msgfmt)
find_program(XGETTEXT xgettext)
if(NOT MSGFMT OR NOT XGETTEXT)
  message(FATAL_ERROR "msgfmt and xgettext are missing; they build the catalogues (apt-get install gettext, or run scripts/setup.sh)")
endif()

# What xgettext reads as a text for the catalogue: the lookups, and the
# screens' helpers that take an English caption.
set(POPIT_XGETTEXT_ARGS --from-code=UTF-8 --language=C++ --keyword=tr --keyword=trn:1,2 --keyword=N_
    --keyword=setCaption --keyword=label:2 --keyword=textAt:3 --keyword=button:3 --keyword=stepBar:2
    --keyword=rowName:3 --keyword=switchRow:3 --keyword=volumeRow:3 --keyword=fromOutline:1
    --keyword=handLaid:1 --keyword=setCountedNotice:1,2 --package-name=popit
    --msgid-bugs-address=- --no-location --sort-output)
file(GLOB_RECURSE POPIT_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/content/*.cpp
     ${CMAKE_SOURCE_DIR}/src/content/*.h ${CMAKE_SOURCE_DIR}/src/game/*.cpp ${CMAKE_SOURCE_DIR}/src/game/*.h
     ${CMAKE_SOURCE_DIR}/src/engine/store/*.cpp)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/popit.pot
  COMMAND ${XGETTEXT} ${POPIT_XGETTEXT_ARGS} -o ${CMAKE_BINARY_DIR}/popit.pot ${POPIT_TEXT_SOURCES}
  DEPENDS ${POPIT_TEXT_SOURCES} VERBATIM)

set(POPIT_LOCALE_FILES ${CMAKE_BINARY_DIR}/popit.pot)
foreach(lang ${POPIT_LANGUAGES})
  set(dir ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES)
  add_custom_command(OUTPUT ${dir}/popit.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${MSGFMT} --check -o ${dir}/popit.mo ${CMAKE_SOURCE_DIR}/po/${lang}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${lang}.po VERBATIM)
  set(iso ${ISO_CODES_LOCALE_DIR}/${lang}/LC_MESSAGES/iso_3166-1.mo)
  if(NOT EXISTS ${iso})
    message(FATAL_ERROR "${iso} is missing; it names the countries (apt-get install iso-codes, or run scripts/setup.sh)")
  endif()
  add_custom_command(OUTPUT ${dir}/iso_3166-1.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${iso} ${dir}/iso_3166-1.mo
    DEPENDS ${iso} VERBATIM)
  list(APPEND POPIT_LOCALE_FILES ${dir}/popit.mo ${dir}/iso_3166-1.mo)
endforeach()
add_custom_target(popit_locale ALL DEPENDS ${POPIT_LOCALE_FILES})

# Every language's catalogue complete and current with the code's texts.
if(POPIT_TESTS AND NOT EMSCRIPTEN)
  find_program(MSGCMP msgcmp)
  if(MSGCMP)
    add_test(NAME catalogues COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/po.sh check ${CMAKE_BINARY_DIR})
  endif()
endif()
