#!/usr/bin/env python3
"""Lays out the web page's site: build-web/site/ from web/ (the pages, their
scripts and style), build-web/bin/ (every program's PROGRAM.js and
PROGRAM.wasm), docs/pictures/ (each program's picture on the index),
sample/ (the folder a fresh browser starts with) and the code page's table
of screen/model/cp437.cpp (the editor's, the uploads' and the downloads').

    site.py SOURCE_DIR BIN_DIR SITE_DIR

Every page is made from web/index.html and web/program.html with the
programs of web/programs.json; a program whose build is missing stops it.
"""
import html
import json
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "screen" / "model"))
from make_text_font import read_code_page  # noqa: E402  (the one reader of the code page's table)

# The key buttons under the screen, in rows: every key the programs read,
# for a touch screen, and the keys a browser keeps for itself (Ctrl+F4
# closes a tab there). Each is (its key script token, what it shows).
KEY_ROWS = [
    [("Enter", "Enter \u21b5"), ("Esc", "Esc"), ("Backspace", "\u232b Backspace"), ("Space", "Space"), ("Tab", "Tab")],
    [("Left", "\u2190"), ("Up", "\u2191"), ("Down", "\u2193"), ("Right", "\u2192"),
     ("Home", "Home"), ("End", "End"), ("PgUp", "PgUp"), ("PgDn", "PgDn"), ("Ins", "Ins"), ("Del", "Del")],
    [(f"F{n}", f"F{n}") for n in range(1, 11)] + [("Ctrl+F4", "Ctrl+F4")],
]


def key_button(token, face):
    label = f' aria-label="{token}"' if face != token else ""
    return f'<button type="button" data-key="{token}"{label}>{html.escape(face)}</button>'


def screen_part(program):
    rows = "\n".join(f'<div class="key-row">{"".join(key_button(t, f) for t, f in row)}</div>' for row in KEY_ROWS)
    return f"""<p id="screen-hint" class="hint" aria-live="polite"></p>
<div id="screen-box" class="screen-box">
<canvas id="screen" width="640" height="400" tabindex="0" role="img"
 aria-label="The program's screen" aria-describedby="screen-said"></canvas>
{'' if not program.get("reads") else f'<button id="start" type="button" class="start">Run {program["name"]}</button>'}
</div>
<div id="buttons" class="buttons" role="group" aria-label="Keys for the program">
<div class="key-row"><button id="keyboard" type="button" aria-label="letters and digits: the keyboard">\u2328 abc 123</button>
<input id="type-keys" class="typing visually-hidden" aria-label="letters and digits for the program" autocomplete="off"
 autocapitalize="off" autocorrect="off" spellcheck="false" enterkeyhint="enter">
<button id="break" type="button" class="break">Ctrl+Break</button></div>
{rows}
</div>"""


# The screen's text: to read (a screen reader hears it once the screen
# stands still, and as the screen's description), to select and to copy.
TEXT_PART = """<details id="text-box"><summary>The screen as text</summary>
<pre id="screen-text"></pre></details>
<p><button id="copy-text" type="button">Copy the screen's text</button> <span id="copy-note" role="status"></span></p>
<div id="screen-said" class="visually-hidden" aria-live="polite"></div>"""


# A live run's replay address, offered once the run has begun.
SHARE_PART = """<p id="share" class="share" hidden>This run, to replay anywhere:
<a id="share-link" href="#">its address</a> (<a id="share-watch" href="#">watched at its pace</a>)
<button id="share-copy" type="button">Copy the address</button> <span id="share-note" role="status"></span></p>"""


def help_part(program):
    return f"""<p class="keys">Keys: {html.escape(program.get("keys", ""))} Ctrl+Break is Ctrl+Pause or the button;
the buttons give every key on a touch screen, and the keys that the browser keeps for itself.
While the screen has the focus every key goes to the program but Tab and Shift+Tab, which leave it.</p>
<details id="script-box">
<summary>Replay a key script</summary>
<p>A key script in the language of <code>DVANAST_KEYS</code> runs on its virtual clock, as the
scripted mode does; its address replays the very same run anywhere, so it can be shared.</p>
<p><label for="script-text">The key script</label></p>
<textarea id="script-text" rows="5" cols="60" spellcheck="false" placeholder="wait 100 Enter"></textarea>
<p><button id="replay" type="button">Replay</button>
<a id="script-link" href="#">its address</a>,
<a id="script-watch" href="#">watched at the pace of its clock</a></p>
</details>"""


TOOL_PART = """<p class="keys">This program has no screen: it reads and writes files in the folder.
What it writes on its standard output:</p>
<pre id="output"></pre>"""
TOOL_HELP = ""


def png_size(path):
    header = path.read_bytes()[:24]
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def card(program, source):
    name = program["name"]
    if program.get("picture"):
        width, height = png_size(source / "docs" / "pictures" / program["picture"])
        picture = f'<img src="pictures/{program["picture"]}" width="{width}" height="{height}" alt="{html.escape(program["title"])}">'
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
    for name in ("program.js", "folder.js", "cp437.js", "site.css"):
        shutil.copy(web / name, site / name)

    index = (web / "index.html").read_text()
    (site / "index.html").write_text(index.replace("@PROGRAMS@", "\n".join(card(p, source) for p in programs)))

    template = (web / "program.html").read_text()
    code_page = json.dumps([chr(u) for u in read_code_page(source / "screen" / "model" / "cp437.cpp")])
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
                .replace("@SHARE@", SHARE_PART if screen else "")
                .replace("@TEXT@", TEXT_PART if screen else "")
                .replace("@HELP@", help_part(program) if screen else TOOL_HELP)
                .replace("@CODE_PAGE@", code_page.replace("</", "<\\/"))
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
