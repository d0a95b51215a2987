#!/usr/bin/env bash
# Sets up, builds and runs every test. Widget tests draw offscreen; the few that need
# a real X server get one from xvfb-run. Playback runs against a private PulseAudio
# server started for the run (one window test makes sure none is reachable).
# Without arguments it ends with a ThreadSanitizer build of the process runner's tests,
# the fuzz targets, and the whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-asan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
cd build
bash ../scripts/with-pulseaudio.sh xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 "$@"

# A full run also builds the process runner's tests once more with ThreadSanitizer and
# runs its fault table and flood tests there: threads, lifetimes and the hand-over of
# calls between them are what those tests are about.
if (($# == 0)); then
  cd ..
  source scripts/build-cache.sh
  cmake -S . -B build-tsan -G Ninja -DTONARA_SANITIZER=thread >/dev/null
  cmake --build build-tsan --target test_process_runner test_output_flood process_helper
  QT_QPA_PLATFORM=offscreen build-tsan/tests/process/test_process_runner --gtest_filter='*ProcessRunnerFaults*'
  QT_QPA_PLATFORM=offscreen build-tsan/tests/process/test_output_flood
  # The hand-over of sound between a producer's thread and the sound server's,
  # which takes it in its write callback: the buffer and ffmpeg's read-ahead.
  # (libpulse's own lock is invisible to ThreadSanitizer, so the callbacks
  # themselves are left out: against a real server it reports our locked
  # accesses, and even the test server's, as races.)
  cmake --build build-tsan --target test_pcm_hand_over
  build-tsan/tests/audio/test_pcm_hand_over
  # The effect runs and the batch with its saving thread, on the runner.
  cmake --build build-tsan --target test_effect_threads
  QT_QPA_PLATFORM=offscreen build-tsan/tests/effects/test_effect_threads
  # The sound mixer, played into from one thread while another mixes.
  cmake --build build-tsan --target test_sound_mixer
  build-tsan/tests/audio/test_sound_mixer
  bash scripts/fuzz.sh 20
  bash scripts/test-asan.sh
fi
