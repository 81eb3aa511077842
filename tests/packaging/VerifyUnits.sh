#!/bin/sh
# Checks the systemd user units of unattended harvests with systemd-analyze
# verify, as the user manager would load them (instance "check").
#   VerifyUnits.sh PACKAGING_FOLDER CLI_EXECUTABLE
# verify checks that ExecStart's program exists, so the built executable stands
# in for the installed /usr/bin/plan-harvester-cli. Exit 77 (skipped) when
# systemd-analyze is missing or cannot start a manager here (some containers).
set -eu
packaging=$1
cli=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd-analyze not found: the units are not verified"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/runtime"
chmod 700 "$work/runtime"
for kind in service timer; do
    sed "s|/usr/bin/plan-harvester-cli|$cli|" "$packaging/plan-harvester-watch@.$kind" \
        >"$work/plan-harvester-watch@check.$kind"
done
verify() {
    XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify "$@" --man=no \
        "$work/plan-harvester-watch@check.service" "$work/plan-harvester-watch@check.timer" 2>&1
}
if out=$(verify --user); then
    status=0
else
    status=$?
fi
case $out in
*"Failed to initialize manager"*)
    echo "systemd-analyze cannot start a user manager here: $out"
    exit 77
    ;;
esac
# Any message is a finding: unknown keys are only "ignored", with status 0.
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
echo "verified: plan-harvester-watch@.service, plan-harvester-watch@.timer"
