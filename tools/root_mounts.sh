# A release root's mounts and processes, for the release checks' clean-up
# (tools/release_root.sh) and for the test that stops them at each stage
# (tools/release_root_stopping_test.sh). Sourced, not run.

# The mount points at folder $1 or under it, the deepest first.
mounts_under() {
    findmnt -rn -o TARGET | awk -v top="$1" '$0 == top || index($0, top "/") == 1' | sort -r
}

# Unmounts everything mounted at folder $1 or under it, the deepest first.
unmount_all_under() {
    local point
    for point in $(mounts_under "$1"); do
        umount "$point" 2>/dev/null || umount --lazy "$point" || echo "could not unmount $point" >&2
    done
}

# Deletes folder $1, refusing while anything is mounted under it: through a
# bind mount, deleting it would delete the host's own files. $2 names the caller.
remove_folder() {
    local mounts
    mounts=$(mounts_under "$(realpath -m "$1")")
    if [ -n "$mounts" ]; then
        echo "$2: not deleting $1, which has these mounted under it:" $mounts >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# The processes whose root is folder $1 or a folder under it.
processes_in() {
    local process
    for process in /proc/[0-9]*; do
        case $(readlink "$process/root" 2>/dev/null) in "$1" | "$1"/*) echo "${process#/proc/}" ;; esac
    done
}

# Stops everything whose root is under folder $1, including what enters it a
# moment later (a chroot just started is not inside yet): done once two looks
# 0.1 s apart find nothing there, for at most 10 s.
stop_processes_in() {
    local quiet=0 looks=0 found
    while [ "$quiet" -lt 2 ] && [ "$looks" -lt 100 ]; do
        found=$(processes_in "$1")
        if [ -n "$found" ]; then
            kill -KILL $found 2>/dev/null
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
        looks=$((looks + 1))
        sleep 0.1
    done
}
