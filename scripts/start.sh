#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it on the default data folder
# (~/DafatirDB). Arguments are passed to the program (for example --data /other/folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/app/dafatir "$@"
