#!/usr/bin/env python3
"""Makes a large RTF note for the conversion benchmark: Markdown with the things real notes have
(headings, bold, italic, links, nested and numbered lists, tables, accented and non-Latin text),
written out by pandoc.

pandoc needs minutes and gigabytes for tens of megabytes of Markdown, so it converts one chapter
of about a megabyte and the body of that RTF is repeated up to the size asked for. The text is
the same from run to run (fixed seed), so figures from different days compare.

Usage: bench/make-big-rtf.py SIZE_IN_MB OUTPUT.rtf
"""

import os
import random
import re
import subprocess
import sys
import tempfile

WORDS = (
    "the of and to in is was for on that with as it by at from this be are an or have which one "
    "note garden kitchen meeting harbour ferry island bread coffee window strip editor table list "
    "morning evening summer winter letter number paper pencil journey market bakery orchard river "
    "café crème naïve Ærø smørrebrød François Zoë Björn fraîche brûlée déjà façade über señor "
    "Καλημέρα Здравствуйте שלום مرحبا 你好 こんにちは 안녕하세요"
).split()
CHAPTER_BYTES = 1_000_000


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
    for _ in range(rng.randint(0, 2)):
        i = rng.randrange(len(words))
        words[i] = rng.choice(("**{}**", "*{}*", "[{}](https://example.org/{})")).format(words[i], i)
    text = " ".join(words)
    if rng.random() < 0.2:
        text = "\u201c" + text + "\u201d \u2014 " + rng.choice(WORDS)
    return text[0].upper() + text[1:] + rng.choice((".", ".", ".", "!", "?", "\u2026"))


def paragraph(rng):
    return " ".join(sentence(rng) for _ in range(rng.randint(2, 6)))


def bullet_list(rng):
    lines = []
    for _ in range(rng.randint(2, 5)):
        lines.append("- " + sentence(rng))
        for _ in range(rng.choice((0, 0, 2, 3))):
            lines.append("    - " + sentence(rng))
    return "\n".join(lines)


def numbered_list(rng):
    lines = []
    for n in range(1, rng.randint(3, 6)):
        lines.append(f"{n}. " + sentence(rng))
        for m in range(1, rng.choice((1, 1, 3))):
            lines.append(f"    {m}. " + sentence(rng))
    return "\n".join(lines)


def table(rng):
    columns = rng.randint(2, 4)
    rows = ["| " + " | ".join(f"Column {c + 1}" for c in range(columns)) + " |",
            "|" + "---|" * columns]
    for _ in range(rng.randint(2, 6)):
        cells = [" ".join(rng.choice(WORDS) for _ in range(rng.choice((1, 2, 8)))) for _ in range(columns)]
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def chapter(rng, number):
    blocks = [f"# Chapter {number}"]
    size = 0
    while size < CHAPTER_BYTES:
        kind = rng.random()
        if kind < 0.08:
            block = "## " + sentence(rng).rstrip(".!?")
        elif kind < 0.65:
            block = paragraph(rng)
        elif kind < 0.8:
            block = bullet_list(rng)
        elif kind < 0.92:
            block = numbered_list(rng)
        else:
            block = table(rng)
        blocks.append(block)
        size += len(block.encode("utf-8")) + 2
    return "\n\n".join(blocks) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    target = int(float(sys.argv[1]) * 1_000_000)
    output = sys.argv[2]
    rng = random.Random(20240611)
    with tempfile.TemporaryDirectory() as tmp:
        md = os.path.join(tmp, "chapter.md")
        with open(md, "w", encoding="utf-8") as f:
            f.write(chapter(rng, 1))
        rtf = subprocess.run(["pandoc", "-s", "-f", "markdown", "-t", "rtf", md],
                             check=True, capture_output=True).stdout
    # pandoc's document is the header, the body as one "{\pard ...}" group per paragraph or row,
    # and a closing brace.
    start = rtf.index(b"{\\pard")
    end = rtf.rindex(b"}")
    header, body = rtf[:start], rtf[start:end]
    with open(output + ".part", "wb") as f:
        f.write(header)
        remaining = target - len(header) - 2
        while remaining >= len(body):
            f.write(body)
            remaining -= len(body)
        # The last copy stops before a top-level paragraph (table cells are "{{\pard\intbl"), so
        # the groups still balance and the size is close to the one asked for.
        cut = body.rfind(b"\n{\\pard \\ql", 0, remaining)
        if cut > 0:
            f.write(body[:cut + 1])
        f.write(b"}\n")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
