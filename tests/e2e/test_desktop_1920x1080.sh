#!/usr/bin/env bash
# The menu, a level and the switch between full screen and window on a 1920x1080 desktop under openbox (pillar-boxed).
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
. "$(dirname "$0")/desktop.sh" 1920 1080
