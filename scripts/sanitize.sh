#!/usr/bin/env bash
# The sanitizer job (gcc's sanitizers, each in its own build folder):
#   1. AddressSanitizer + UndefinedBehaviorSanitizer: builds every test once in
#      build-asan and runs the whole suite; any report fails the run.
#   2. ThreadSanitizer: builds the test programs that run audio blocks, program
#      chunks, log calls, preference edits, folder set-up, a level page's live
#      writes and a module panel's parameter file saves on several threads in
#      build-tsan and runs those tests.
# Run after the normal test run (./test.sh does when VLX_SANITIZE=1):
#   scripts/sanitize.sh            both jobs
#   scripts/sanitize.sh asan       only the first
#   scripts/sanitize.sh tsan       only the second
# Expects the display and data folder that test.sh sets up (DISPLAY,
# VORLANCE_SHARED_DIR, XDG_DATA_HOME); without them it makes its own.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc)}
what=${1:-all}

own_scratch=""
if [ -z "${VORLANCE_SHARED_DIR:-}" ]; then
  own_scratch=$(mktemp -d "${TMPDIR:-/tmp}/vlx-sanitize-XXXXXX")
  trap 'rm -rf "$own_scratch"' EXIT
  export VORLANCE_SHARED_DIR="$own_scratch/shared"
  ./scripts/install-data.sh "$VORLANCE_SHARED_DIR"
  export XDG_DATA_HOME="$own_scratch/xdg"
fi

# Runs a command under a virtual display unless one is there already.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s '-screen 0 1280x1024x24' "$@"
  fi
}

# Line tables only (-g1): reports keep their file and line, the build folder is a
# third of the size and links faster.
configure() {  # folder, sanitizer flags
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="$2 -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" \
    -DCMAKE_MODULE_LINKER_FLAGS="$2" >/dev/null
}

supp="$PWD/scripts/sanitize"

# Left out of the AddressSanitizer run, each with its reason:
#  vst_ardour_session, vst_ardour_gui: Ardour's scan helper, with the runtime
#    preloaded as a host must for an instrumented plug-in, hangs in glibc's
#    setlocale lock while it loads any plug-in (ours built without sanitizers
#    too); the plain run keeps them.
asan_skip='^vst_ardour_(session|gui)$'

run_asan() {
  local dir=${ASAN_BUILD_DIR:-build-asan}
  configure "$dir" "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  cmake --build "$dir" --parallel "$JOBS"
  # Leaks of the toolkit's own one-time allocations (fonts, GTK types) are not ours.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0" \
  LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    with_display ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 1800 \
      -E "$asan_skip"
  # test.sh prunes on CI: the sanitizer build is the largest of all.
  if [ "${VLX_PRUNE_BUILDS:-0}" = 1 ]; then
    rm -rf "$dir"
  fi
}

run_tsan() {
  local dir=${TSAN_BUILD_DIR:-build-tsan}
  configure "$dir" "-fsanitize=thread"
  cmake --build "$dir" --parallel "$JOBS" --target test_process test_preset test_log test_pref test_folders test_Vorlance_pre test_Vorlance_amp test_qwxEditor
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  "$dir/tests/qwxAudioPlugin/process/test_process" --gtest_filter='Concurrency*'
  "$dir/tests/qwxAudioPlugin/preset/test_preset" --gtest_filter='ChunkConcurrency.*'
  "$dir/tests/qwxMessage/test_log" --gtest_filter='SessionLog.ThreadsGetTheirOwnSlotAndColour'
  "$dir/tests/qwxPref/test_pref" --gtest_filter='PrefStore.ConcurrentUseIsSafe'
  "$dir/tests/qwxFolders/test_folders" --gtest_filter='FolderSetup.SetOncePerProcessAndSameOnEveryThread'
  "$dir/tests/Vorlance/pre/test_Vorlance_pre" --gtest_filter='Pre06Concurrency.*'
  "$dir/tests/Vorlance/amp/test_Vorlance_amp" --gtest_filter='Amp10Concurrency.*'
  with_display "$dir/tests/qwxEditor/test_qwxEditor" --gtest_filter='PanelConcurrency.*'
}

case "$what" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
