#!/usr/bin/env bash
# tools/ui-demo's arguments: what it hands to ui-gallery (its dry run prints
# the command and builds nothing), and what it refuses.
set -euo pipefail
demo="$(cd "$(dirname "$0")/.." && pwd)/ui-demo"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
export TESSEL_UI_DEMO_DRY_RUN=1 TESSEL_BUILD_DIR=$build
failures=0

# check DISPLAY EXPECTED ARGUMENT...: the command ui-demo would run, or
# "usage" when it ends with 2.
check() {
    local display=$1 expected=$2 got status
    shift 2
    status=0
    got=$(DISPLAY=$display "$demo" "$@" 2>/dev/null) || status=$?
    [[ $status -eq 2 ]] && got=usage
    if [[ $got != "$expected" ]]; then
        echo "FAIL: ui-demo $* (DISPLAY=$display)"
        echo "  expected: $expected"
        echo "  got:      $got"
        failures=$((failures + 1))
    fi
}

g="ui-gallery --page"
check "" "$g demo --snapshot $build/demo.png"
check ":9" "$g demo --snapshot $build/demo.png --stay"
check "" "$g effects --snapshot $PWD/shot.png" --page effects shot.png
check "" "$g configdeck --snapshot $build/configdeck.png --mode basic --language 1031" \
    --page configdeck --mode basic --language 1031
check ":9" "$g configdeck --snapshot $build/configdeck.png --stay --mode basic" --page configdeck --mode basic
check "" "$g skin --snapshot $PWD/shot.png --skin my.hskin --ini my.ini" \
    --page skin --skin my.hskin --ini my.ini shot.png
check "" "$g search-dialog --snapshot $build/search-dialog.png --sim-printers 2" --page search-dialog --sim-printers 2
# A ".png" after an option word is the option's value; --picture is plain.
check "" "$g skin --snapshot $build/skin.png --image art.png" --page skin --image art.png
check "" "$g skin --snapshot /tmp/s.png --image art.png" --page skin --image art.png --picture /tmp/s.png
check "" "$g skin --snapshot /tmp/s.png" --picture /tmp/s.png --page skin
check "" "ui-gallery --list" --list
# Printers beside the page, never beside the list; a stored list of them for
# the page's application (UIDEMO, handed on in update mode, unless --app
# names one).
check "" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --sort 2" \
    --printers --page search-dialog --sort 2
# TesselApp's dialog beside printers: its list sorted by the address column.
check "" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --sort 3" \
    --printers --page search-dialog
check ":9" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --stay --snmp-settings" \
    --printers --page search-dialog --snmp-settings
check "" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --mode 5 --app UIDEMO" \
    --printers --page search-dialog --mode 5
check "" "with printers (ORRIN): $g search-dialog --snapshot $build/search-dialog.png --mode 5 --app ORRIN" \
    --page search-dialog --printers --mode 5 --app ORRIN
# Modes 2 to 4 get the namespace's addresses, the one behind a web login last
# (the top row), unless the page is given its own.
a="--address 10.77.0.2 --address 10.77.0.3 --address 10.77.0.4 --address 10.77.0.6 --address 10.77.0.5"
check "" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --mode 3 $a" \
    --printers --page search-dialog --mode 3
check ":9" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --stay --mode 2 $a" \
    --printers --page search-dialog --mode 2
check "" "with printers (UIDEMO): $g search-dialog --snapshot $build/search-dialog.png --mode 4 --address 10.77.0.9" \
    --printers --page search-dialog --mode 4 --address 10.77.0.9
check "" "$g search-dialog --snapshot $build/search-dialog.png --mode 3" --page search-dialog --mode 3
check "" usage --printers --list
check "" usage --mode basic
check "" usage --page
check "" usage --page a --page b
check "" usage --page effects --stay
check "" usage --list --page effects
check "" usage one.png two.png

if [[ $failures -gt 0 ]]; then
    exit 1
fi
echo "ui-demo hands every page option on"
