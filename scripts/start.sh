#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it on the default data folder
# (~/DafatirDB). Arguments are passed to the program (for example --data /other/folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the program and the files it reads (not the tests and benchmarks); Ninja shows the
# progress as [done/total].
echo "Building the program in build/ (the first build takes a few minutes)..."
bash scripts/build.sh dafatir
exec build/app/dafatir "$@"
