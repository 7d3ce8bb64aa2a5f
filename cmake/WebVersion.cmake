# Names the service worker's cache after every file it keeps, so that a new
# build (or a new page, icon or manifest) is cached whole, beside the old one,
# and never mixed with it.
# The page learns the program's size here, for its loading bar, and the
# languages it can fetch the words of.
# Run as `cmake -DSITE=... -DTEMPLATE=... -DPAGE=... -P WebVersion.cmake` after linking.
file(SIZE ${SITE}/popit.wasm wasm_bytes)
file(READ ${PAGE} page)
string(REPLACE "@POPIT_WASM_BYTES@" "${wasm_bytes}" page "${page}")
# And the languages whose words are beside it, for the first one it asks for.
file(GLOB spoken RELATIVE ${SITE}/locale ${SITE}/locale/*/popit.mo)
string(REPLACE "/popit.mo" "" spoken "${spoken}")
list(SORT spoken)
string(REPLACE ";" "," spoken "${spoken}")
string(REPLACE "@POPIT_LANGUAGES@" "${spoken}" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
set(all "")
foreach(name popit.wasm popit.js popit.data index.html manifest.webmanifest icon-192.png icon-512.png notices.html)
  file(MD5 ${SITE}/${name} sum)
  string(APPEND all "${sum}")
endforeach()
# The fonts, words and country names fetched per language are cached once they came:
# a change to one is a new cache too.
file(GLOB_RECURSE language_files RELATIVE ${SITE} ${SITE}/fonts/*.ttf ${SITE}/locale/*.mo)
list(SORT language_files)
foreach(name ${language_files})
  file(MD5 ${SITE}/${name} sum)
  string(APPEND all "${name}${sum}")
endforeach()
string(MD5 version "${all}")
string(SUBSTRING ${version} 0 12 version)
file(READ ${TEMPLATE} text)
string(REPLACE "popit-v1" "popit-${version}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
