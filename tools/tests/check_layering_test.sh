#!/usr/bin/env bash
# tools/check-layering on a scratch tree: the tree as the rules want it
# passes, and a file that breaks a rule fails the check under that rule alone.
set -euo pipefail
checker="$(cd "$(dirname "$0")/.." && pwd)/check-layering"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# put PATH LINE...: a source file of the scratch tree with these lines.
put() {
    local path=$tree/$1
    shift
    mkdir -p "$(dirname "$path")"
    printf '%s\n' "$@" >"$path"
}

# The tree as the rules want it, with the includes each rule allows and
# those that only look like a breach: a test's POSIX and X11 headers, the
# kernel's dlfcn.h, a module's files and the shared cores by name alone,
# a system header that shares an area's name.
put engine/core/Job.cpp '#include <vector>' '#include "engine/core/Job.h"' '#include "platform/vordevm/vordevm.h"' \
    '#include "win/file.h"'
put engine/tests/Job_test.cpp '#include <unistd.h>' '#include "tessel/clock.h"' '#include "engine/core/Job.h"'
put app/htmlview/drawer.cpp '#include "app/skin/core/skin.h"' '#include "win/paint.h"'
put app/skin/core/skin.cpp '#include "app/skin/core/skin.h"' '#include "app/skin/schema/SKSkinSchema.h"' \
    '#include "app/skin/draw/SKDrawHelpers.h"'
put app/skin/controls/button.cpp '#include "app/skin/menu/SKSkinMenuHooks.h"' '#include "app/skin/draw/SKDrawHelpers.h"'
put sim/model/printer.cpp '#include <net/if.h>' '#include "tessel/usbsimdevice.h"' '#include "win/file.h"'
put platform/src/kernel/module.cpp '#include <dlfcn.h>' '#include "kernel/loader.h"' '#include "tessel/imports.h"'
put platform/src/gdi/dc.cpp '#include <pixman.h>' '#include "objects.h"' '#include "typed_table.h"' \
    '#include "tessel/gdi.h"' '#include "tessel/png.h"' '#include "win/gdi.h"' '#include "win/rect.h"'
put platform/src/user/window.cpp '#include "window_manager.h"' '#include "region_set.h"' '#include "tessel/gdi.h"' \
    '#include "tessel/ui.h"' '#include "tessel/wait.h"' '#include "win/window.h"'
put platform/src/comctl/button.cpp '#include "control.h"' '#include "scroll_bar_core.h"' '#include "tessel/rescontainer.h"' \
    '#include "win/commctrl.h"' '#include "win/userdraw.h"'
put platform/src/uicore/region_set.cpp '#include <pixman.h>' '#include "region_set.h"' '#include "win/rect.h"'
put platform/src/x11/x11_presenter.cpp '#include <X11/Xlib.h>' '#include "tessel/presenter.h"' '#include "tessel/ui.h"' \
    '#include "win/winmsg.h"'
put platform/src/x11/presenter_loader.cpp '#include <dlfcn.h>' '#include "tessel/presenter.h"'
put platform/classlib/wnd.cpp '#include "handle_maps.h"' '#include "tessel/classlib.h"' '#include "win/classlib/wnd.h"'
put platform/include/win/classlib/wnd.h '#include "win/classlib/object.h"' '#include "win/window.h"'
put platform/tests/gallery_x11_uitest.cpp '#include <X11/Xlib.h>' '#include "tessel/ui.h"'
put platform/testing/x11_screen.cpp '#include <X11/Xlib.h>' '#include "win/window.h"'
# app's order (program < discovery < wizard) with the UI homes below the
# pages; the location readers that wait in the search's folder; ScoutDlg's
# service with the search object's declaration; ConfigDeck with ScoutDlg's
# exports and the framework they share.
put app/program/CommandLine.cpp '#include "app/program/AppSettings.h"' '#include "engine/util/AddressUtil.h"'
put app/discovery/SysUtil.cpp '#include "app/program/AppSettings.h"' '#include "app/discovery/PrinterAccess.h"'
put app/discovery/LocationReads.h '#include "app/wizard/CDlgDeviceList.h"'
put app/wizard/CDlgDeviceListPage.cpp '#include "app/program/LanguageFiles.h"' '#include "app/discovery/SysUtil.h"' \
    '#include "app/htmlview/MarkupStatic.h"' '#include "app/skin/core/SKSkinManager.h"' '#include "app/wizard/CDlgWait.h"'
put app/main.cpp '#include "app/wizard/CZELClientMainApp.h"'
put scout/service/StatusRefresh.cpp '#include "scout/dialog/Brisk2_SearcherDlg.h"' '#include "scout/dialog/WorkerLease.h"' \
    '#include "scout/framework/Cmn/Common/SInit.h"'
put scout/dialog/SearchDialog.cpp '#include "scout/dialog/Brisk2_SearcherDlg.h"' '#include "scout/service/PrinterInfo.h"'
put configdeck/SNMPUtil.cpp '#include "scout/framework/Cmn/Common/SInit.h"' '#include "scout/crypto/layer/CrAL.h"'
put configdeck/tests/scout_contract_itest.cpp '#include "scout/service/ScoutDlg.h"' '#include "scout/service/IAppHandler.h"'
# Build folders are not the tree's sources.
put build/asan/generated.cpp '#include "engine/core/Job.h"' '#include "../user/window_manager.h"'

if ! output=$("$checker" "$tree" 2>&1); then
    fail "the clean tree fails the check:"
    echo "$output"
fi

# Each case: the rule, a file of the tree that breaks it alone, and its line.
cases=(
    'system-posix       engine/core/Socket.cpp                  #include <sys/socket.h>'
    'system-inside      app/wizard/Page.cpp                     #include "tessel/ui.h"'
    'system-inside      scout/dialog/List.cpp                   #include "platform/src/user/window_manager.h"'
    'system-inside      configdeck/Sheet.cpp                    #include "user/window_manager.h"'
    'layer-system       platform/src/kernel/job.cpp             #include "engine/core/Job.h"'
    'layer-system       sim/tests/printer_test.cpp              #include "hfdll/Common/Device.h"'
    'include-form       engine/core/Log.cpp                     #include "../util/Log.h"'
    'include-form       app/wizard/Frame.cpp                    #include <win/window.h>'
    'x11-headers        platform/src/user/display.cpp           #include <X11/Xlib.h>'
    'x11-headers        app/wizard/Screen.cpp                   #include <X11/Xutil.h>'
    'presenter-loading  platform/src/user/loader.cpp            #include <dlfcn.h>'
    'below-windowing    platform/src/kernel/wait.cpp            #include "user/window_manager.h"'
    'gdi-alone          platform/src/gdi/text.cpp               #include "user/window_manager.h"'
    'gdi-alone          platform/src/gdi/shapes.cpp             #include "tessel/ui.h"'
    'gdi-no-windows     platform/src/gdi/blit.cpp               #include "win/window.h"'
    'user-alone         platform/src/user/icon.cpp              #include "gdi/objects.h"'
    'user-alone         platform/src/user/menu.cpp              #include "tessel/classlib.h"'
    'comctl-alone       platform/src/comctl/edit.cpp            #include "tessel/gdi.h"'
    'comctl-alone       platform/src/comctl/tab.cpp             #include "user/window_manager.h"'
    'uicore-alone       platform/src/uicore/typed_table.h       #include "tessel/wait.h"'
    'presenter-alone    platform/src/x11/input.cpp              #include "user/window_manager.h"'
    'classlib-alone     platform/classlib/dialog.cpp            #include "tessel/ui.h"'
    'classlib-alone     platform/include/win/classlib/dc.h      #include "tessel/gdi.h"'
    'skin-order-draw       app/skin/draw/Breach.cpp                   #include "app/skin/core/SKSkinManager.h"'
    'skin-order-settings   app/skin/settings/Breach.cpp               #include "app/skin/resource/SKResourceManager.h"'
    'skin-order-resource   app/skin/resource/Breach.cpp               #include "app/skin/image/SKImageManager.h"'
    'skin-order-image      app/skin/image/Breach.cpp                  #include "app/skin/schema/SKSkinSchema.h"'
    'skin-order-schema     app/skin/schema/Breach.cpp                 #include "app/skin/core/SKSkinManager.h"'
    'skin-order-core       app/skin/core/Breach.cpp                   #include "app/skin/frame/SKSkinObjectFrame.h"'
    'skin-order-frame      app/skin/frame/Breach.cpp                  #include "app/skin/menu/SKSkinMenuHooks.h"'
    'skin-order-menu       app/skin/menu/Breach.cpp                   #include "app/skin/controls/SKSkinObjectButton.h"'
    'skin-htmlview      app/skin/draw/frame.cpp                 #include "app/htmlview/drawer.h"'
    'app-program        app/program/LanguageFiles.cpp           #include "app/discovery/SysUtil.h"'
    'app-discovery      app/discovery/PrinterAccess.cpp         #include "app/htmlview/MarkupStatic.h"'
    'below-pages        app/discovery/PortLibrary.cpp           #include "app/wizard/CZELClientHelper.h"'
    'below-pages        engine/core/Job.h                       #include "scout/dialog/CheckListCtrl.h"'
    'scout-framework    scout/framework/Cmn/Common/SInit.cpp    #include "scout/service/PrinterInfo.h"'
    'scout-service      scout/service/HeadlessQueries.cpp       #include "scout/dialog/CheckListCtrl.h"'
    'configdeck-scout   configdeck/NetworkConfigDlg.cpp         #include "scout/service/HFWrapper.h"'
    'configdeck-scout   configdeck/SNMPConfigDlg.cpp            #include "scout/dialog/Brisk2_SearcherDlg.h"'
)

covered=" "
for entry in "${cases[@]}"; do
    read -r rule path line <<<"$entry"
    covered+="$rule "
    put "$path" "$line"
    status=0
    output=$("$checker" "$tree" 2>&1) || status=$?
    rm "$tree/$path"
    broken=$(sed -nE 's/^([a-z0-9-]+): .*/\1/p' <<<"$output" | paste -sd' ')
    if [[ $status -ne 1 || $broken != "$rule" ]] || ! grep -qF "  $path:1:$line" <<<"$output"; then
        fail "$path ($line) should break $rule alone; the check ended with $status:"
        echo "$output"
    fi
done

# Every rule of the checker has its case.
for rule in $("$checker" --rules); do
    [[ $covered == *" $rule "* ]] || fail "no case breaks $rule"
done

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "every rule catches its breach; the clean tree passes"
