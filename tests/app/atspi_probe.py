#!/usr/bin/python3
"""Reads a program's accessible tree through AT-SPI, as a screen reader does.

  atspi_probe.py tree PID            one line per object: role, name, description, value, states
  atspi_probe.py press PID NAME      runs the press action of the showing button named NAME
  atspi_probe.py focused PID         the focused object's role and name
  atspi_probe.py events PID SECONDS  the name changes and focus moves the program raises

Lines are tab-separated; exit 2 when the program is not (yet) on the accessibility bus.
"""
import sys
import threading

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    sys.exit(2)


def walk(obj, depth=0):
    yield depth, obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def value_of(obj):
    try:
        return str(int(obj.queryValue().currentValue))
    except NotImplementedError:
        return ""


def states_of(obj):
    states = obj.getState()
    return ",".join(name for name, state in (("showing", pyatspi.STATE_SHOWING),
                                             ("focused", pyatspi.STATE_FOCUSED),
                                             ("focusable", pyatspi.STATE_FOCUSABLE),
                                             ("selected", pyatspi.STATE_SELECTED))
                    if states.contains(state))


def line(obj, depth=0):
    clean = lambda s: (s or "").replace("\t", " ").replace("\n", " ")
    return "\t".join([str(depth), obj.getRoleName(), clean(obj.name), clean(obj.description),
                      value_of(obj), states_of(obj)])


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if command == "tree":
        for depth, obj in walk(app):
            print(line(obj, depth))
    elif command == "press":
        for _, obj in walk(app):
            if (obj.name == sys.argv[3] and obj.getRoleName() == "push button"
                    and obj.getState().contains(pyatspi.STATE_SHOWING)):
                action = obj.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == "Press":
                        action.doAction(i)
                        return
        sys.exit(1)
    elif command == "focused":
        # A list's current item counts as focused even while the list is not.
        for _, obj in walk(app):
            states = obj.getState()
            if not (states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_SHOWING)):
                continue
            parent = obj.parent
            if obj.getRoleName() in ("list item", "table cell") and not (
                    parent and parent.getState().contains(pyatspi.STATE_FOCUSED)):
                continue
            print(line(obj))
    elif command == "events":
        def heard(event):
            if event.host_application is None or event.host_application.get_process_id() != pid:
                return
            if event.type.startswith("object:state-changed:focused") and not event.detail1:
                return
            print("\t".join([event.type, event.source.getRoleName(), event.source.name or ""]),
                  flush=True)
        pyatspi.Registry.registerEventListener(
            heard, "object:property-change:accessible-name", "object:state-changed:focused")
        print("listening", flush=True)
        threading.Timer(float(sys.argv[3]), pyatspi.Registry.stop).start()
        pyatspi.Registry.start()


if __name__ == "__main__":
    main()
