#!/usr/bin/env bash
# Builds the browser version into build-web (or $POPIT_WEB_BUILD): the C
# libraries from Debian's own sources, once, compiled with emcc from plain
# source lists (their own build checks do not work under emscripten), the
# fonts cut down to the characters the game shows, then the game.
# Serve the folder it names at the end, e.g. `popit-services --web build-web/site`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${POPIT_WEB_BUILD:-build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
deps=$out/deps
jobs=${POPIT_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
# Debian's emcc finds its JavaScript tools only through this.
export NODE_PATH=/usr/share/nodejs
command -v emcc >/dev/null || { echo "web: emcc is missing (bash scripts/setup.sh installs emscripten)"; exit 1; }

mkdir -p "$deps"/{src,lib,include,obj}

# --- Debian sources, with apt's lists and caches of our own -----------------
packages=(sqlite3 libdeflate libogg libvorbis freetype harfbuzz)
srcdir() { ls -d "$deps/src/$1"-[0-9]*/ 2>/dev/null | head -1; }
# Fetched once each: a package added later is fetched alone.
missing=()
for p in "${packages[@]}"; do [ -n "$(srcdir "$p")" ] || missing+=("$p"); done
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$apt"/lists/partial "$apt"/cache/archives/partial "$apt"/sources.list.d
  : >"$apt/status"
  : >"$apt/sources.list"
  # The machine's own mirrors, as source lists.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status"
    -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
  echo "web: fetching the sources of ${missing[*]}"
  apt-get "${aptopts[@]}" -qq update
  # A signature file missing on the mirror must not stop the rest: the
  # archive's own lists were verified, and dpkg-source unpacks without it.
  (cd "$deps/src" && apt-get "${aptopts[@]}" -qq source --download-only "${missing[@]}" >/dev/null 2>&1) || true
  for p in "${missing[@]}"; do
    dsc=$(ls "$deps/src/${p}"_*.dsc 2>/dev/null | head -1)
    [ -n "$dsc" ] || { echo "web: no Debian source for $p (is the network to Debian's mirror up?)"; exit 1; }
    (cd "$deps/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
  done
}
[ ${#missing[@]} -eq 0 ] || fetch_sources

# Small over fast: none of them runs in the frame, and every byte is downloaded.
cflags=(-Oz -w)
# SQLite without what the game's store (one table of keys, its groups and
# checks, in the page's own folder) never asks of it: JSON, UTF-16 texts,
# window functions, WITH, ANALYZE, REINDEX, incremental blobs, date
# functions, tracing, EXPLAIN, foreign keys (never switched on), UPSERT, the
# schema and flag pragmas, a few of the planner's shortcuts, the shell's
# helpers, authorisers, progress calls, shared caches. What a newer game's
# store could hold in its schema (triggers, views, virtual tables, a table
# altered) stays readable. The ones the grammar knows are given to the
# amalgamation's generator too, as SQLite asks.
sqlite_omit=(-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_JSON -DSQLITE_OMIT_UTF16
  -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_PROGRESS_CALLBACK
  -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_CTE
  -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_INCRBLOB
  -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_INTROSPECTION_PRAGMAS
  -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_UPSERT -DSQLITE_OMIT_SCHEMA_PRAGMAS
  -DSQLITE_OMIT_SCHEMA_VERSION_PRAGMAS -DSQLITE_OMIT_FLAG_PRAGMAS -DSQLITE_OMIT_AUTOMATIC_INDEX
  -DSQLITE_OMIT_LIKE_OPTIMIZATION -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_BETWEEN_OPTIMIZATION
  -DSQLITE_OMIT_XFER_OPT)
sqlite_flags=(-DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 "${sqlite_omit[@]}")
# Libraries built with other flags (a folder kept from an older build) are built again.
if [ "$(cat "$deps/lib/cflags" 2>/dev/null)" != "${cflags[*]} ${sqlite_flags[*]}" ]; then
  rm -f "$deps"/lib/*.a
  echo "${cflags[*]} ${sqlite_flags[*]}" >"$deps/lib/cflags"
fi
# Compiles a list of C files into one static library.
clib() {
  local name=$1
  shift
  local objdir=$deps/obj/$name
  mkdir -p "$objdir"
  local flags=() files=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  files=("$@")
  printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
    'emcc "$@" -c "$0" -o "'"$objdir"'/$(basename "$0" .c).o"' {} "${cflags[@]}" "${flags[@]}"
  rm -f "$deps/lib/lib$name.a"
  emar rcs "$deps/lib/lib$name.a" "$objdir"/*.o
}

if [ ! -f "$deps/lib/libsqlite3.a" ]; then
  echo "web: SQLite"
  s=$(srcdir sqlite3)
  mkdir -p "$deps/obj/sqlite-gen"
  # The amalgamation is generated by host tools (and tclsh).
  rm -rf "$deps/obj/sqlite-gen"/*
  (cd "$deps/obj/sqlite-gen" && "$s/configure" --disable-tcl CFLAGS="${sqlite_omit[*]}" >/dev/null &&
    make -s sqlite3.c >/dev/null)
  cp "$deps/obj/sqlite-gen/sqlite3.h" "$deps/include/"
  clib sqlite3 "${sqlite_flags[@]}" -- "$deps/obj/sqlite-gen/sqlite3.c"
fi

if [ ! -f "$deps/lib/libdeflate.a" ]; then
  echo "web: libdeflate"
  s=$(srcdir libdeflate)
  clib deflate -I"$s" -- "$s"/lib/*.c
  cp "$s/libdeflate.h" "$deps/include/"
fi

if [ ! -f "$deps/lib/libogg.a" ]; then
  echo "web: libogg"
  s=$(srcdir libogg)
  mkdir -p "$deps/include/ogg"
  cp "$s/include/ogg/ogg.h" "$s/include/ogg/os_types.h" "$deps/include/ogg/"
  cat >"$deps/include/ogg/config_types.h" <<'EOF'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
EOF
  clib ogg -I"$deps/include" -- "$s/src/bitwise.c" "$s/src/framing.c"
fi

if [ ! -f "$deps/lib/libvorbis.a" ]; then
  echo "web: libvorbis"
  s=$(srcdir libvorbis)
  mkdir -p "$deps/include/vorbis"
  cp "$s"/include/vorbis/codec.h "$s"/include/vorbis/vorbisfile.h "$s"/include/vorbis/vorbisenc.h "$deps/include/vorbis/"
  v=()
  for f in mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0 res0 mapping0 \
    registry codebook sharedbook lookup bitrate vorbisfile; do v+=("$s/lib/$f.c"); done
  clib vorbis -I"$deps/include" -I"$s/lib" -- "${v[@]}"
fi

if [ ! -f "$deps/lib/libfreetype.a" ]; then
  echo "web: FreeType"
  s=$(srcdir freetype)
  mkdir -p "$deps/include/freetype2" "$deps/obj/freetype-conf"
  cp -r "$s/include/." "$deps/include/freetype2/"
  # The modules the game's fonts need (TrueType outlines: the page's CJK
  # fonts are cut to them; the gray rasterizer; no hinting: the game draws
  # unhinted) and none of the compression or image libraries.
  cat >"$deps/obj/freetype-conf/popit-ftmodule.h" <<'EOF'
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
EOF
  cat >"$deps/obj/freetype-conf/popit-ftoption.h" <<'EOF'
#include <freetype/config/ftoption.h>
#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_USE_BZIP2
#undef FT_CONFIG_OPTION_USE_PNG
#undef FT_CONFIG_OPTION_USE_HARFBUZZ
#undef FT_CONFIG_OPTION_USE_BROTLI
#undef FT_CONFIG_OPTION_SVG
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_INCREMENTAL
#undef FT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
#undef FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES
#undef FT_CONFIG_OPTION_SUBPIXEL_RENDERING
#undef TT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef TT_CONFIG_OPTION_BYTECODE_INTERPRETER
#undef TT_CONFIG_OPTION_SUBPIXEL_HINTING
#undef TT_USE_BYTECODE_INTERPRETER
#undef TT_SUPPORT_SUBPIXEL_HINTING_MINIMAL
#undef TT_SUPPORT_SUBPIXEL_HINTING_INFINALITY
#undef TT_SUPPORT_COLRV1
#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_BDF
#undef TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#undef TT_CONFIG_OPTION_COLOR_LAYERS
EOF
  f=()
  for b in ftsystem ftinit ftdebug ftbase ftbitmap ftglyph; do f+=("$s/src/base/$b.c"); done
  for m in truetype/truetype sfnt/sfnt smooth/smooth; do f+=("$s/src/$m.c"); done
  # As LLVM bitcode, so that the game's link-time optimisation keeps only
  # what it calls.
  clib freetype -flto -DFT2_BUILD_LIBRARY "-DFT_CONFIG_MODULES_H=<popit-ftmodule.h>" \
    "-DFT_CONFIG_OPTIONS_H=<popit-ftoption.h>" -I"$deps/obj/freetype-conf" -I"$s/include" -- "${f[@]}"
fi

if [ ! -f "$deps/lib/libharfbuzz.a" ]; then
  echo "web: HarfBuzz"
  s=$(srcdir harfbuzz)
  mkdir -p "$deps/include/harfbuzz" "$deps/obj/harfbuzz"
  cp "$s"/src/hb.h "$s"/src/hb-*.h "$deps/include/harfbuzz/"
  # OpenType shaping only, single-threaded, at its smallest; as LLVM bitcode,
  # so the program's link keeps only what the game calls (12 KB less, gzipped).
  em++ -Oz -w -std=c++17 -fno-exceptions -fno-rtti -DHB_TINY -flto -c "$s/src/harfbuzz.cc" \
    -o "$deps/obj/harfbuzz/harfbuzz.o"
  rm -f "$deps/lib/libharfbuzz.a"
  emar rcs "$deps/lib/libharfbuzz.a" "$deps/obj/harfbuzz/harfbuzz.o"
fi

if [ ! -f "$deps/lib/libstb.a" ]; then
  echo "web: stb"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h "$deps/include/"
  cat >"$deps/obj/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_write.h"
EOF
  clib stb -I"$deps/include" -- "$deps/obj/stb.c"
fi

# Header-only libraries, copied so that no system folder is on emcc's path.
if [ ! -d "$deps/include/glm" ]; then
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/toml++ "$deps/include/"
fi

# GoogleTest for the suites that run under node.
if [ ! -f "$deps/lib/libgmock.a" ]; then
  echo "web: GoogleTest"
  g=/usr/src/googletest
  cp -r $g/googletest/include/gtest $g/googlemock/include/gmock "$deps/include/"
  mkdir -p "$deps/obj/gtest"
  for f in "$g/googletest/src/gtest-all.cc:-I$g/googletest" "$g/googletest/src/gtest_main.cc:" \
    "$g/googlemock/src/gmock-all.cc:-I$g/googlemock"; do
    file=${f%%:*}
    inc=${f#*:}
    em++ -O2 -w -std=c++20 -fwasm-exceptions -I"$deps/include" ${inc:+"$inc"} -c "$file" \
      -o "$deps/obj/gtest/$(basename "$file" .cc).o" &
  done
  wait
  emar rcs "$deps/lib/libgtest.a" "$deps/obj/gtest/gtest-all.o"
  emar rcs "$deps/lib/libgtest_main.a" "$deps/obj/gtest/gtest_main.o"
  emar rcs "$deps/lib/libgmock.a" "$deps/obj/gtest/gmock-all.o"
fi

# --- The game ---------------------------------------------------------------
if [ ! -f "$out/CMakeCache.txt" ]; then
  # Node 20 loads a wasm file only without its experimental fetch; emcmake's
  # own node flag is one Node 20 rejects, so the emulator is set here.
  emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DPOPIT_WERROR=ON -DPOPIT_BENCH=OFF \
    -DPOPIT_WEB_DEPS="$deps" "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
fi
cmake --build "$out" -j"$jobs"
echo "web: the page is in $out/site"
