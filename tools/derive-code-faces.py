#!/usr/bin/env python3
"""Writes the faces that draw the print page's code, and their style sheet.

The print page draws the code in Noto Sans Mono CJK SC, under a family name of its own
that no installed face answers to: fontconfig stands other faces in for the names of
faces a machine lacks (Consolas, SimSun), and which ones depends on the locale. The PDF's
text layer names each drawn glyph by the first character whose entry in the face's
character map leads to it, so a glyph that an ideograph shares with a radical or a
compatibility form reads back as that other character (页 as ⻚), and a glyph that the
face's default substitutions put in place of a character's own (the em dashes of a run
joined into one) reads back as another character or as none.

So every character whose glyph is shared, or changed by those substitutions, is drawn
from a face of its own derived from the code face: its glyph's only character there, and
no substitutions at all. The first character of a shared glyph stays in the code face
itself unless the substitutions change it; the others go to derived faces one by one,
so that no derived face holds two characters of one glyph. The language forms ('locl',
which the process locale chooses) are turned off in the print page itself.

Usage: python3 tools/derive-code-faces.py --out DIR
Writes DIR/code-face-N.otf and DIR/code-faces.css.
"""

import argparse
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

CODE_FACE = 'Noto Sans Mono CJK SC'
PAGE_FAMILY = 'Quirewise Code'
# What the derived faces are called: the font's licence reserves its own name.
DERIVED_FAMILY = 'Quirewise Code Part'
DERIVED_POSTSCRIPT = 'QuirewiseCodePart'
# Substitutions the shaper applies by default in horizontal text, 'locl' left out.
DEFAULT_FEATURES = {'ccmp', 'calt', 'clig', 'liga', 'rlig', 'rclt', 'ljmo', 'vjmo', 'tjmo'}
# Tables that only substitutions, positioning and vertical text use.
UNUSED_TABLES = ['GSUB', 'GPOS', 'GDEF', 'BASE', 'JSTF', 'vhea', 'vmtx', 'VORG', 'DSIG']
NAME_IDS_KEPT = [0, 5, 7, 8, 9, 10, 11, 12, 13, 14]


def locate_code_face():
    """The file and collection index of the installed code face."""
    found = subprocess.run(
        ['fc-match', '-f', '%{file}\n%{index}\n%{family}', f'{CODE_FACE}:style=Regular'],
        check=True, capture_output=True, text=True,
    ).stdout.split('\n')
    if CODE_FACE not in found[2].split(','):
        sys.exit(f'{CODE_FACE} is not installed (fonts-noto-cjk); fontconfig offers {found[2]}')
    return found[0], int(found[1])


def subtable_keys(subtable, lookups, nested):
    """The glyphs that a substitution subtable may change or start from."""
    if subtable.LookupType == 7:
        subtable = subtable.ExtSubTable
    kind = subtable.LookupType
    if kind in (1, 2):
        return set(subtable.mapping)
    if kind == 3:
        return set(subtable.alternates)
    if kind == 4:
        return set(subtable.ligatures)
    keys = set()
    for name in ('Coverage', 'InputCoverage'):
        coverage = getattr(subtable, name, None)
        for one in coverage if isinstance(coverage, list) else [coverage] if coverage else []:
            keys.update(one.glyphs)
    records = list(getattr(subtable, 'SubstLookupRecord', None) or [])
    for rule_sets in ('SubRuleSet', 'SubClassSet', 'ChainSubRuleSet', 'ChainSubClassSet'):
        for rule_set in getattr(subtable, rule_sets, None) or []:
            for rule in (rule_set and (getattr(rule_set, 'SubRule', None) or getattr(rule_set, 'SubClassRule', None)
                                       or getattr(rule_set, 'ChainSubRule', None) or getattr(rule_set, 'ChainSubClassRule', None))) or []:
                records.extend(rule.SubstLookupRecord)
    nested.update(record.LookupListIndex for record in records)
    return keys


def substituted_glyphs(font):
    """Every glyph that the default substitutions may replace, in any script or language."""
    if 'GSUB' not in font:
        return set()
    table = font['GSUB'].table
    pending = {index for record in table.FeatureList.FeatureRecord if record.FeatureTag in DEFAULT_FEATURES
               for index in record.Feature.LookupListIndex}
    seen, glyphs = set(), set()
    while pending:
        index = pending.pop()
        seen.add(index)
        nested = set()
        for subtable in table.LookupList.Lookup[index].SubTable:
            glyphs |= subtable_keys(subtable, table.LookupList.Lookup, nested)
        pending |= nested - seen
    return glyphs


def derived_face_characters(font):
    """For each derived face, in order, the characters it draws."""
    by_glyph = {}
    for character, glyph in sorted(font.getBestCmap().items()):
        by_glyph.setdefault(glyph, []).append(character)
    changed = substituted_glyphs(font)
    faces = []
    for glyph, characters in by_glyph.items():
        moved = characters if glyph in changed else characters[1:]
        for position, character in enumerate(moved):
            if position == len(faces):
                faces.append([])
            faces[position].append(character)
    return [sorted(characters) for characters in faces]


def rename(font, number):
    family = f'{DERIVED_FAMILY} {number}'
    postscript = f'{DERIVED_POSTSCRIPT}{number}-Regular'
    names = font['name']
    names.names = [record for record in names.names if record.nameID in NAME_IDS_KEPT]
    for name_id, text in ((1, family), (2, 'Regular'), (3, postscript), (4, family), (6, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
    cff = font['CFF '].cff
    old = cff.fontNames[0]
    top = cff.topDictIndex[0]
    cff.fontNames = [postscript]
    top.FullName = family
    top.FamilyName = family
    for private_font in getattr(top, 'FDArray', None) or []:
        if hasattr(private_font, 'FontName'):
            private_font.FontName = private_font.FontName.replace(old, postscript)


def write_face(path, index, characters, target, number):
    # The code face's own date, so that a build gives the same bytes every time.
    font = TTFont(path, fontNumber=index, lazy=True, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += UNUSED_TABLES
    options.name_IDs = NAME_IDS_KEPT
    options.name_languages = ['*']
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    rename(font, number)
    font.save(target)


def unicode_range(characters):
    spans = []
    for character in characters:
        if spans and spans[-1][1] == character - 1:
            spans[-1][1] = character
        else:
            spans.append([character, character])
    return ', '.join(f'U+{a:X}' if a == b else f'U+{a:X}-{b:X}' for a, b in spans)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    out = parser.parse_args().out
    path, index = locate_code_face()
    faces = derived_face_characters(TTFont(path, fontNumber=index, lazy=True))
    rules = [f"@font-face {{ font-family: '{PAGE_FAMILY}'; src: local('{CODE_FACE}'); }}"]
    os.makedirs(out, exist_ok=True)
    for number, characters in enumerate(faces, start=1):
        name = f'code-face-{number}.otf'
        write_face(path, index, characters, os.path.join(out, name), number)
        rules.append(f"@font-face {{ font-family: '{PAGE_FAMILY}'; src: url('{name}') format('opentype');"
                     f" unicode-range: {unicode_range(characters)}; }}")
    with open(os.path.join(out, 'code-faces.css'), 'w', encoding='utf-8') as sheet:
        sheet.write('/* Generated by tools/derive-code-faces.py from the installed code face. */\n')
        sheet.write('\n'.join(rules) + '\n')


if __name__ == '__main__':
    main()
