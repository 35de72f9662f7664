# Waiting for a condition in the scripts, sourced by those that need it.
# Sourced, not run; the script that sources it defines `fail MESSAGE`.

# Polls `command...` until it succeeds, for up to $2 seconds; fails naming $1.
wait_for() {
    local what=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "gave up after ${seconds} s waiting for $what"
        sleep 0.1
    done
}
