#!/usr/bin/env bash
# Sets up the machine if needed, builds everything and runs the whole test suite. Window tests
# run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/start-print-queue.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# A short sweep of the crash hunt on the sanitizer build (build-sanitize/): one stream of every
# window, alone and after a saved account, item and bill, with a fixed seed.
bash scripts/crashhunt.sh --seed 1 --streams 1 --keys 40
