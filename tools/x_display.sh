# Starting an X server for the scripts, sourced by those that need one
# (POSIX sh, for the test scripts that are not bash).
#
# start_xvfb SIZE [OPTION...] starts an Xvfb whose one screen is SIZE
# (WIDTHxHEIGHTxDEPTH), with the options, on the first display from 100 on
# that no X server holds, and sets xvfb_pid and xvfb_display (":N") once it
# takes clients; its standard error goes to $xvfb_log if set. It never resets:
# a server that resets whenever its last client leaves refuses the clients
# that connect meanwhile ("unable to open display", about once in 250
# connections under load), and the next program a test starts is often just
# such a client. The display is
# named, never chosen by the server (-displayfd): a server keeps its lock
# file /tmp/.XN-lock only on a display it was given, and a server without one
# is taken for no server at all by those that choose a display by the lock
# files, as Weston does for its Xwayland. Two scripts that try the same
# display at once: the one that loses ends at once, and tries the next.
start_xvfb() {
    _size=$1
    shift
    _display=100
    while [ "$_display" -lt 400 ]; do
        if [ ! -e "/tmp/.X$_display-lock" ] && [ ! -e "/tmp/.X11-unix/X$_display" ]; then
            Xvfb ":$_display" -screen 0 "$_size" -noreset -nolisten tcp "$@" </dev/null >/dev/null 2>>"${xvfb_log:-/dev/null}" &
            xvfb_pid=$!
            if xvfb_takes_clients "$_display" "$xvfb_pid"; then
                xvfb_display=:$_display
                return 0
            fi
        fi
        _display=$((_display + 1))
    done
    echo "start_xvfb: no free X display from :100 to :399" >&2
    return 1
}

# Waits, polling, until the Xvfb of pid $2 holds display $1 (its lock file
# names it) and listens there; fails if it ends first (another holds the
# display), or after 30 s.
xvfb_takes_clients() {
    _tries=0
    while kill -0 "$2" 2>/dev/null; do
        if [ -S "/tmp/.X11-unix/X$1" ] && [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ]; then return 0; fi
        _tries=$((_tries + 1))
        if [ "$_tries" -gt 600 ]; then
            kill "$2" 2>/dev/null
            echo "start_xvfb: Xvfb on :$1 did not start in 30 s" >&2
            return 1
        fi
        sleep 0.05
    done
    wait "$2" 2>/dev/null
    return 1
}
