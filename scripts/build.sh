#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks in build/ (Ninja, ccache); with
# target names as arguments (for example dafatir) only those targets and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache may reuse objects compiled against the precompiled Qt headers.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Optimised without debug information by default: with it the test programs alone take some
# gigabytes of disk. DAFATIR_BUILD_TYPE=RelWithDebInfo gives a build for the debugger.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${DAFATIR_BUILD_TYPE:-Release}" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build --parallel "${DAFATIR_JOBS:-$(nproc)}" ${1:+--target "$@"}
