# Names the service worker's cache after the built files, so that a new build
# is cached whole, beside the old one, and never mixed with it.
# Run as `cmake -DSITE=... -DTEMPLATE=... -P WebVersion.cmake` after linking.
file(MD5 ${SITE}/popit.wasm wasm)
file(MD5 ${SITE}/popit.js js)
file(MD5 ${SITE}/popit.data data)
string(MD5 version "${wasm}${js}${data}")
string(SUBSTRING ${version} 0 12 version)
file(READ ${TEMPLATE} text)
string(REPLACE "popit-v1" "popit-${version}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
