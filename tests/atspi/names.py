#!/usr/bin/python3
# Walks the accessibility tree of a running Melodrion through AT-SPI, as a screen reader sees it,
# and prints every control and menu item that has no name (the panes that only hold controls need
# none). Opens the multi window on the way (its
# MULTI button) so that both main windows are walked. Then finds "CD" there by identity and, while
# the page's question waits, reads the page through the bus: its rows, each row's fields, and the
# question's description. Exit status: 0 all named and a page of eight "Opus No" read, 1 some
# unnamed or the page not read, 2 the program never appeared on the bus.
import sys
import time

import pyatspi
from gi.repository import GLib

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


def find(node, test, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if test(node):
            return node
        children = list(node)
    except Exception:
        return None
    for child in children:
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(app, test, seconds):
    end = time.time() + seconds
    while time.time() < end:
        for window in app:
            found = find(window, test)
            if found is not None:
                return found
        time.sleep(0.25)
    return None


def press_modal(node):
    """Does a node's action that opens a modal box: the program answers only once the box closes."""
    try:
        node.queryAction().doAction(0)
    except GLib.GError:
        pass


def read_page(app, multi):
    """Searches the multi window for "CD" by identity and reads the page its question asks about."""
    window = next((w for w in app if w.name == multi), None)
    item = find(window, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and (n.name or "") == "Identity")
    if item is None:
        return ["no menu item named Identity in " + multi], 0
    pyatspi.setTimeout(3000, 15000)
    press_modal(item)
    box = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_EDITABLE)
                   and n.getState().contains(pyatspi.STATE_FOCUSED), 5)
    if box is None:
        return ["no input box for the find"], 0
    box.queryEditableText().setTextContents("CD")
    ok = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and (n.name or "") == "OK", 3)
    if ok is None:
        return ["no OK button on the input box"], 0
    press_modal(ok)
    question = wait_for(app, lambda n: n.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)
                        and "Opus Numbers" in (n.description or ""), 15)
    lines = []
    if question is not None:
        lines.append("question: %s / %s" % (question.name, question.description.replace("\n", " | ")))
    page = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_LIST and (n.name or "") == "Search results", 5)
    if page is None:
        return lines + ["no list named Search results"], 0
    lines.append("page: %s, %d rows (%s)" % (page.name, page.childCount, page.description))
    numbers = 0
    for row in page:
        lines.append("  row: " + (row.name or ""))
        for field in row:
            lines.append("    " + (field.name or ""))
            if (field.name or "").startswith("Opus No: "):
                numbers += 1
    cancel = find(question, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and (n.name or "") == "Cancel") if question else None
    if cancel is not None:
        press_modal(cancel)
    return lines, numbers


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
    reading, numbers = read_page(app, windows[-1])
    for line in reading:
        print(line)
    print("Opus No read from the page: %d" % numbers)
    return 1 if unnamed or len(windows) < 2 or numbers != 8 else 0


sys.exit(main())
