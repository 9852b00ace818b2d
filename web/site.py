#!/usr/bin/env python3
"""Lays out the web page's site: build-web/site/ from web/ (the pages, their
script and style), build-web/bin/ (every program's PROGRAM.js and
PROGRAM.wasm), docs/pictures/ (each program's picture on the index) and
sample/ (the folder a fresh browser starts with).

    site.py SOURCE_DIR BIN_DIR SITE_DIR

Every page is made from web/index.html and web/program.html with the
programs of web/programs.json; a program whose build is missing stops it.
"""
import html
import json
import shutil
import sys
from pathlib import Path

SCREEN_BUTTONS = ["Esc", "Tab"] + [f"F{n}" for n in range(1, 11)] + ["Ctrl+F4"]


def screen_part(program):
    buttons = "\n".join(f'<button type="button" data-key="{k}">{k}</button>' for k in SCREEN_BUTTONS)
    return f"""<canvas id="screen" width="640" height="400" tabindex="0"></canvas>
<div id="buttons" class="buttons">
{buttons}
<button id="break" type="button" class="break">Ctrl+Break</button>
</div>"""


def help_part(program):
    return f"""<p class="keys">Keys: {html.escape(program.get("keys", ""))} Ctrl+Break is Ctrl+Pause or the button;
the buttons give the keys that the browser keeps for itself.</p>
<details id="script-box">
<summary>Replay a key script</summary>
<p>A key script in the language of <code>DVANAST_KEYS</code> runs on its virtual clock, as the
scripted mode does; its address replays the very same run anywhere, so it can be shared.</p>
<textarea id="script-text" rows="5" cols="60" spellcheck="false" placeholder="wait 100 Enter"></textarea>
<p><button id="replay" type="button">Replay</button>
<a id="script-link" href="#">its address</a>,
<a id="script-watch" href="#">watched at the pace of its clock</a></p>
</details>"""


TOOL_PART = """<p class="keys">This program has no screen: it reads and writes files in the folder.
What it writes on its standard output:</p>
<pre id="output"></pre>"""
TOOL_HELP = ""


def card(program):
    name = program["name"]
    if program.get("picture"):
        picture = f'<img src="pictures/{program["picture"]}" alt="{html.escape(program["title"])}">'
    else:
        files = ", ".join(program.get("reads", [])) + " \u2192 " + ", ".join(program.get("writes", []))
        picture = f'<div class="no-screen">no screen<br>{html.escape(files)}</div>'
    return f"""<article class="card" data-program="{name}">
<a href="{name}.html">{picture}</a>
<h2><a href="{name}.html">{name}</a>: {html.escape(program["title"])}</h2>
<p>{html.escape(program["line"])}</p>
</article>"""


def main(source, bin_dir, site):
    web = source / "web"
    programs = json.loads((web / "programs.json").read_text())
    if site.exists():
        shutil.rmtree(site)
    (site / "pictures").mkdir(parents=True)
    (site / "sample").mkdir()
    for name in ("program.js", "site.css"):
        shutil.copy(web / name, site / name)

    index = (web / "index.html").read_text()
    (site / "index.html").write_text(index.replace("@PROGRAMS@", "\n".join(card(p) for p in programs)))

    template = (web / "program.html").read_text()
    for program in programs:
        name = program["name"]
        for suffix in (".js", ".wasm"):
            built = bin_dir / (name + suffix)
            if not built.is_file():
                sys.exit(f"site.py: {built} is missing: build the web programs first (scripts/web build)")
            shutil.copy(built, site / (name + suffix))
        if program.get("picture"):
            shutil.copy(source / "docs" / "pictures" / program["picture"], site / "pictures" / program["picture"])
        screen = program.get("screen", True)
        page = (template.replace("@NAME@", name)
                .replace("@TITLE@", html.escape(program["title"]))
                .replace("@LINE@", html.escape(program["line"]))
                .replace("@SCREEN@", screen_part(program) if screen else TOOL_PART)
                .replace("@HELP@", help_part(program) if screen else TOOL_HELP)
                .replace("@CONFIG@", json.dumps(program).replace("</", "<\\/")))
        (site / (name + ".html")).write_text(page)

    samples = sorted(p.name for p in (source / "sample").iterdir() if p.is_file())
    for name in samples:
        shutil.copy(source / "sample" / name, site / "sample" / name)
    (site / "sample" / "index.json").write_text(json.dumps(samples))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]))
