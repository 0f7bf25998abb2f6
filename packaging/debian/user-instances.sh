# The users' own instances of scancommit@NAME.service, for the maintainer scripts, into each of
# which packaging/package.cmake writes this file. An instance of the user unit runs in its user's
# service manager (user@UID.service), which the system's manager does not reach: each user
# manager that runs (every user logged in, and every user with lingering, who never needs to log
# in) is asked as its user.

program=/usr/bin/scancommit

# The numeric id of each user whose service manager runs, one a line.
user_managers() {
    systemctl list-units --plain --no-legend --state=active 'user@*.service' |
        sed -n 's/^user@\([0-9][0-9]*\)\.service .*/\1/p'
}

# user_systemctl UID ARGUMENT...: `systemctl --user ARGUMENT...` in the service manager of the
# user UID, run as that user, through the manager's own socket in the user's runtime folder.
# `systemctl --user -M USER@` (and deb-systemd-invoke --user, which uses it) goes through the
# user's D-Bus session bus, which a system without dbus-user-session has not: it fails there with
# "Transport endpoint is not connected". No PAM session is opened, so none starts or ends.
user_systemctl() {
    local uid="$1"
    shift
    setpriv --reuid="$uid" --regid="$(id -g "$uid")" --init-groups \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin XDG_RUNTIME_DIR="/run/user/$uid" \
        systemctl --user "$@"
}

# user_instances UID STATES: the instances of the user unit in the manager of UID in one of the
# comma-separated STATES, one a line.
user_instances() {
    user_systemctl "$1" list-units --plain --no-legend --state="$2" 'scancommit@*.service' |
        cut -d' ' -f1
}

# for_user_instances VERB STATES DONE: runs `systemctl --user VERB` on each instance in one of
# STATES in every running user manager, and says for each that it was DONE, or that it could not.
for_user_instances() {
    local verb="$1" states="$2" done="$3" uid user unit
    for uid in $(user_managers); do
        user=$(id -nu "$uid" 2>/dev/null) || user=$uid
        for unit in $(user_instances "$uid" "$states" 2>/dev/null); do
            if user_systemctl "$uid" "$verb" "$unit"; then
                echo "scancommit: $done $unit of the user $user"
            else
                echo "scancommit: could not $verb $unit of the user $user" >&2
            fi
        done
    done
}

# in_user_managers ARGUMENT...: `systemctl --user ARGUMENT...` in every running user manager,
# whatever it returns.
in_user_managers() {
    local uid
    for uid in $(user_managers); do
        user_systemctl "$uid" "$@" || true
    done
}

# report_still_running TARGET WHAT ADVICE: names each process whose executable is TARGET (as
# /proc shows it: "/usr/bin/scancommit", or with " (deleted)" once that file has been replaced or
# removed), which runs WHAT, and says how to ADVICE (stop, or restart) it: by the unit it runs in,
# or by its process id.
report_still_running() {
    local target="$1" what="$2" advice="$3" exe pid owner unit how
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$target" ] || continue
        pid=${exe#/proc/}
        pid=${pid%/exe}
        owner=$(stat -c %U "/proc/$pid" 2>/dev/null) || continue
        unit=$(sed -n 's|^0::.*/\(scancommit@[^/]*\.service\)$|\1|p' "/proc/$pid/cgroup" \
            2>/dev/null) || unit=
        if [ -n "$unit" ] && grep -q '^0::.*/user@[0-9]*\.service/' "/proc/$pid/cgroup"; then
            how="systemctl --user $advice $unit, as $owner"
        elif [ -n "$unit" ]; then
            how="systemctl $advice $unit"
        elif [ "$advice" = stop ]; then
            how="kill $pid"
        else
            how="end it (kill $pid) and start it again"
        fi
        echo "scancommit: process $pid of $owner still runs $what: $how" >&2
    done
}
