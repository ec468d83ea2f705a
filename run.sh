#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
./scripts/install-data.sh

if [ -x "$BUILD_DIR/Vorlance_Live_All/Vorlance_Live" ]; then
  exec "$BUILD_DIR/Vorlance_Live_All/Vorlance_Live"
fi
echo "Built the libraries and tests. The standalone program Vorlance_Live does not exist yet;"
echo "once it does, this script starts $BUILD_DIR/Vorlance_Live_All/Vorlance_Live."
