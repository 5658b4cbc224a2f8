#!/usr/bin/python3
# Walks the accessibility tree of a running Melodrion through AT-SPI, as a screen reader sees it,
# and prints every control and menu item that has no name (the panes that only hold controls need
# none). Opens the multi window on the way (its
# MULTI button) so that both main windows are walked. Exit status: 0 all named, 1 some unnamed,
# 2 the program never appeared on the bus.
import sys
import time

import pyatspi

NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LABEL,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_IMAGE,
    pyatspi.ROLE_STATUS_BAR, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_LIST,
}


def application(name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and (app.name or "").lower() == name:
                return app
        time.sleep(0.25)
    return None


def walk(node, path, found, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.getRole()
        name = (node.name or "").strip()
        states = node.getState()
    except Exception:
        return
    if role in NAMED_ROLES and not name and states.contains(pyatspi.STATE_SHOWING):
        found.append("%s > %s" % (path, node.getRoleName()))
    here = path + " > " + (name or node.getRoleName())
    for child in node:
        walk(child, here, found, depth + 1)


def press(app, caption):
    for window in app:
        for node in pyatspi.findAllDescendants(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON):
            if (node.name or "").strip() == caption:
                node.queryAction().doAction(0)
                return True
    return False


def main():
    app = application("melodrion", 30)
    if app is None:
        print("melodrion did not appear on the accessibility bus")
        return 2
    time.sleep(1.0)
    unnamed, windows = [], []
    for window in app:
        windows.append(window.name)
        walk(window, window.name, unnamed)
    if press(app, "MULTI"):
        time.sleep(1.5)
        for window in app:
            if window.name not in windows:
                windows.append(window.name)
                walk(window, window.name, unnamed)
    print("windows walked: " + "; ".join(windows))
    for line in unnamed:
        print("no name: " + line)
    return 1 if unnamed or len(windows) < 2 else 0


sys.exit(main())
