#!/usr/bin/env bash
# The real binary under valgrind's memcheck with SDL's dummy driver: it runs
# for a few seconds, then SIGTERM, which SDL turns into its quit event, ends
# it through the game's own exit path. Any memcheck error fails the test.
set -euo pipefail
binary=$1
folder=$2
log=$(mktemp)
cd "$folder"
SDL_VIDEODRIVER=dummy valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
    --log-file="$log" "$binary" &
pid=$!
# Wait for the game to be running (its first frames take a while under valgrind).
for _ in $(seq 1 100); do
    grep -q "Memcheck" "$log" 2>/dev/null && break
    sleep 0.1
done
sleep 4
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
cat "$log"
rm -f "$log"
if [ "$status" -ne 0 ]; then
    echo "valgrind run failed with status $status" >&2
    exit 1
fi
