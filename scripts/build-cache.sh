# Sourced by the build scripts: compiles through ccache, kept in the user's cache folder,
# so a later build on the same machine (another clone, a CI run) reuses what was compiled.
# Paths below the source folder are hashed relative to it, so clones in other folders hit.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  # Four builds of the tree (plain, ThreadSanitizer, fuzz, AddressSanitizer) fit.
  ccache --max-size=8G >/dev/null
fi
