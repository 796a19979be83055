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
# The keyboard walk of every window again under X11 on a virtual display without a window
# manager, where a window is activated and hands the keyboard back as on a desktop: one window
# at a time, since they share the display.
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb \
    ctest --test-dir build -R KeyboardWalk --output-on-failure
# A short sweep of the crash hunt on the sanitizer build (build-sanitize/): one stream of every
# window, alone and after a saved account, item and bill, with a fixed seed.
bash scripts/crashhunt.sh --seed 1 --streams 1 --keys 40
