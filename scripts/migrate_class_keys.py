#!/usr/bin/env python3
"""Rewrites components and data assets from {"type": "X", fields...} to {"X": {fields...}}.

The loader reads a component (and a data asset file) as one key, its class name, whose value holds
its fields; the older form named the class in "type" and moved a field called "type" into a nested
"fields" object. This rewrites JSON files under assets/ (by structure: entries of "components"
lists and the top object of a data asset) and JSON snippets in C++ sources (objects whose first
key is "type" naming a registered class), keeping the text around them as it was.

    scripts/migrate_class_keys.py [paths...]      (default: assets tests bench app)
"""
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def registered_classes():
    names = set()
    pattern = re.compile(r"GS_REGISTER_TYPE\(\s*([\w:]+)\s*\)")
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        for f in files:
            if f.endswith((".cpp", ".h")):
                with open(os.path.join(base, f), encoding="utf-8") as fh:
                    for m in pattern.finditer(fh.read()):
                        names.add(m.group(1).split("::")[-1])
    return names


# --- a JSON reader that remembers where every value is ------------------------------------------


class Node:
    def __init__(self, kind, start, end, value=None, members=None, items=None):
        self.kind, self.start, self.end = kind, start, end  # end is one past the last character
        self.value, self.members, self.items = value, members, items


class Reader:
    def __init__(self, text, pos=0):
        self.t, self.i = text, pos

    def ws(self):
        while self.i < len(self.t) and self.t[self.i] in " \t\r\n":
            self.i += 1

    def string(self):
        start = self.i
        assert self.t[self.i] == '"'
        self.i += 1
        while self.t[self.i] != '"':
            self.i += 2 if self.t[self.i] == "\\" else 1
        self.i += 1
        return Node("string", start, self.i, json.loads(self.t[start : self.i]))

    def value(self):
        self.ws()
        c = self.t[self.i]
        start = self.i
        if c == "{":
            self.i += 1
            members = []
            self.ws()
            if self.t[self.i] == "}":
                self.i += 1
                return Node("object", start, self.i, members=members)
            while True:
                self.ws()
                key = self.string()
                self.ws()
                assert self.t[self.i] == ":"
                self.i += 1
                members.append((key, self.value()))
                self.ws()
                if self.t[self.i] == ",":
                    self.i += 1
                    continue
                assert self.t[self.i] == "}", self.t[self.i - 20 : self.i + 20]
                self.i += 1
                return Node("object", start, self.i, members=members)
        if c == "[":
            self.i += 1
            items = []
            self.ws()
            if self.t[self.i] == "]":
                self.i += 1
                return Node("array", start, self.i, items=items)
            while True:
                items.append(self.value())
                self.ws()
                if self.t[self.i] == ",":
                    self.i += 1
                    continue
                assert self.t[self.i] == "]"
                self.i += 1
                return Node("array", start, self.i, items=items)
        if c == '"':
            return self.string()
        m = re.compile(r"-?\d+(\.\d+)?([eE][-+]?\d+)?|true|false|null").match(self.t, self.i)
        assert m, self.t[self.i : self.i + 30]
        self.i = m.end()
        return Node("scalar", start, self.i)


# --- the rewrite -----------------------------------------------------------------------------------


def rewrite_entry(text, node, edits):
    """Queues the edit of one {"type": "X", ...} object; returns False when it is not one."""
    keys = [k.value for k, _ in node.members]
    if not keys or keys[0] != "type" or node.members[0][1].kind != "string":
        return False
    cls = node.members[0][1].value
    rest = node.members[1:]
    parts = []
    for k, v in rest:
        if k.value == "fields" and v.kind == "object":
            if v.members:
                parts.append(text[v.members[0][0].start : v.members[-1][1].end])
        else:
            parts.append(text[k.start : v.end])
    if parts:
        # Keep the spacing the file used between the fields.
        first, last = rest[0][0].start, rest[-1][1].end
        inner = text[first:last]
        fields = [(k, v) for k, v in rest if k.value == "fields" and v.kind == "object"]
        for k, v in reversed(fields):
            nested = text[v.members[0][0].start : v.members[-1][1].end] if v.members else ""
            a, b = k.start - first, v.end - first
            inner = inner[:a] + nested + inner[b:]
        inner = re.sub(r",\s*,", ",", inner).strip().strip(",").strip()
        new = '{"%s": {%s}}' % (cls, inner)
    else:
        new = '{"%s": {}}' % cls
    edits.append((node.start, node.end, new))
    return True


def walk(text, node, edits, in_components=False):
    if node.kind == "object":
        if in_components and rewrite_entry(text, node, edits):
            return
        for k, v in node.members:
            if k.value == "components" and v.kind == "array":
                for item in v.items:
                    walk(text, item, edits, True)
            else:
                walk(text, v, edits)
    elif node.kind == "array":
        for item in node.items:
            walk(text, item, edits)


def apply(text, edits):
    for start, end, new in sorted(edits, reverse=True):
        text = text[:start] + new + text[end:]
    return text


def migrate_json(path):
    text = open(path, encoding="utf-8").read()
    root = Reader(text).value()
    edits = []
    if root.kind == "object" and root.members and root.members[0][0].value == "type":
        rewrite_entry(text, root, edits)  # a data asset
    else:
        walk(text, root, edits)
    # Components inside a data asset (templates of global services are objects, not assets).
    return apply(text, edits)


def migrate_source(path, classes):
    text = open(path, encoding="utf-8").read()
    edits = []
    for m in re.finditer(r'\{\s*"type"\s*:\s*"(\w+)"', text):
        if m.group(1) not in classes:
            continue
        try:
            node = Reader(text, m.start()).value()
        except (AssertionError, IndexError):
            print(f"{path}: could not read the snippet at offset {m.start()}; edit it by hand", file=sys.stderr)
            continue
        rewrite_entry(text, node, edits)
    # Nested entries inside a rewritten one are rewritten on the next pass.
    edits = [e for e in edits if not any(o[0] < e[0] and e[1] <= o[1] for o in edits if o is not e)]
    return apply(text, edits), bool(edits)


def main():
    classes = registered_classes()
    targets = sys.argv[1:] or [os.path.join(ROOT, d) for d in ("assets", "tests", "bench", "app")]
    changed = 0
    for target in targets:
        files = [target] if os.path.isfile(target) else [
            os.path.join(b, f) for b, _, fs in os.walk(target) for f in fs]
        for f in sorted(files):
            if f.endswith(".json"):
                old = open(f, encoding="utf-8").read()
                new = migrate_json(f)
            elif f.endswith((".cpp", ".h")) and not f.endswith("migrate_class_keys.py"):
                old = open(f, encoding="utf-8").read()
                new, again = migrate_source(f, classes)
                while again:
                    open(f, "w", encoding="utf-8").write(new)
                    new, again = migrate_source(f, classes)
            else:
                continue
            if new != old:
                open(f, "w", encoding="utf-8").write(new)
                changed += 1
                print("rewrote", os.path.relpath(f, ROOT))
    print(changed, "files")


if __name__ == "__main__":
    main()
