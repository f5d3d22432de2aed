#!/usr/bin/env python3
"""The parts of the documents that panelhost makes: each command's --help,
the token, event and failure key list and the table of the module's gauges,
each between a marker line naming the command and an end line:

    <!-- text made by: panelhost render --help -->       (a fenced block)
    <!-- markdown made by: panelhost tables --markdown -->  (as it prints)
    <!-- markdown made by: panelhost info M.dll --format json (the gauge table) -->
    <!-- end of what panelhost made -->

    docs-tables.py check|write WORKDIR PANELHOST... -- FILE...

check fails naming every part that differs, and every link to a file or
heading that is not there; write rewrites the parts."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

MARKER = re.compile(r"<!-- (text|markdown) made by: panelhost (.*?)( \(the gauge table\))? -->\n")
END = "<!-- end of what panelhost made -->"


def run(panelhost, workdir, args):
    done = subprocess.run(panelhost + args, cwd=workdir, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"docs-tables: panelhost {' '.join(args)} exited {done.returncode}: {done.stderr.strip()}")
    return done.stdout.replace("\r", "")


def gauge_table(document):
    """The table of the module's gauges an author lays a panel out with."""
    info = json.loads(document)
    rows = ["| Gauge | Index | Design width x height | Picture | Opens windows | Reads tokens |",
            "|---|---|---|---|---|---|"]
    for gauge in info["gauges"]:
        width, height = gauge["size"]["width"], gauge["size"]["height"]
        design = gauge["design_width"]
        design_height = round(design * height / width) if width else 0
        windows = ", ".join(str(w) for w in gauge["windows"]) or "none"
        tokens = ", ".join(f"`{t['name'] or t['id']}`" for t in gauge["tokens"]) or "none"
        rows.append(f"| `{gauge['name']}` | {gauge['index']} | {design} x {design_height} | "
                    f"{width} x {height} | {windows} | {tokens} |")
    return "\n".join(rows) + "\n"


def made(kind, args, table, panelhost, workdir):
    output = run(panelhost, workdir, shlex.split(args))
    if table:
        return gauge_table(output)
    if kind == "text":
        return "```\n" + output.rstrip("\n") + "\n```\n"
    return output if output.endswith("\n") else output + "\n"


def anchors(path):
    """The anchors of a document's headings, as a Markdown viewer makes them."""
    with open(path, encoding="utf-8") as f:
        return {re.sub(r"[^a-z0-9 _-]", "", m.group(1).strip().lower()).replace(" ", "-")
                for m in re.finditer(r"^#+ (.*)$", f.read(), re.M)}


def broken_links(path, text):
    """Each link of a document to a file or heading of the project that is not there."""
    broken = []
    for link in re.findall(r"\]\(([^)]+)\)", text):
        if re.match(r"[a-z]+:", link):
            continue
        target, _, heading = link.partition("#")
        target = os.path.normpath(os.path.join(os.path.dirname(path), target)) if target else path
        if not os.path.exists(target) or (heading and heading not in anchors(target)):
            broken.append(f"{path}: a link to {link}, which is not there")
    return broken


def main():
    mode, workdir = sys.argv[1], sys.argv[2]
    split = sys.argv.index("--")
    panelhost, files = sys.argv[3:split], sys.argv[split + 1:]
    if not files:
        sys.exit("docs-tables: no documents given")
    texts = {}
    for path in files:
        with open(path, encoding="utf-8") as f:
            texts[path] = f.read()
    # Every part made at once, side by side (each is a Wine start).
    parts = {(m.group(1), m.group(2), m.group(3)) for text in texts.values() for m in MARKER.finditer(text)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=(os.cpu_count() or 1) + 2) as pool:
        futures = {part: pool.submit(made, *part, panelhost, workdir) for part in parts}
        fresh_parts = {part: future.result() for part, future in futures.items()}
    stale = []
    for path in files:
        text = texts[path]
        stale += broken_links(path, text)
        out, at = [], 0
        for marker in MARKER.finditer(text):
            end = text.find(END, marker.end())
            if end < 0:
                sys.exit(f"{path}: the part made by panelhost {marker.group(2)} has no end line")
            fresh = fresh_parts[(marker.group(1), marker.group(2), marker.group(3))]
            if text[marker.end():end] != fresh:
                stale.append(f"{path}: panelhost {marker.group(2)}")
            out += [text[at:marker.end()], fresh]
            at = end
        out.append(text[at:])
        if mode == "write" and stale and "".join(out) != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write("".join(out))
    if mode == "check" and stale:
        sys.exit("these parts of the documents differ from what panelhost prints, or link to nothing:\n  " + "\n  ".join(stale) +
                 "\nrun `cmake --build build --target docs-tables` and commit the documents")
    for part in stale:
        print(f"rewrote {part}" if "a link to" not in part else part)


main()
