#!/usr/bin/env python3
# Writes the Studio's button strips and toolbar pictures (strip_*.movie, toolbar_*.movie
# beside this file) from one table of glyphs: each glyph is drawn once on a 32-unit
# square and placed scaled into its strip's tiles, so the 16, 19, 32 and 38 pixel strips
# show the same pictures. Edit the table or the strips' orders and run it again:
#   python3 resources/studio/button_strips.py
# Colours are opaque: a mixed edge pixel would not match the transparent magenta.
import sys, os
DARK='#27384A'; BLUE='#3A78C8'; LBLUE='#A9CDF2'; GREEN='#3C9A3C'; LGREEN='#8BD08B'; RED='#D03A2F'
YELLOW='#E9B52F'; LYELLOW='#F7DA7C'; GREY='#7D8996'; LGREY='#D3D9E0'; WHITE='#FFFFFF'; BROWN='#A8743A'
ORANGE='#EE8A25'; PURPLE='#8054B8'

def circle(cx, cy, r):
    return f"M{cx-r} {cy} A{r} {r} 0 1 0 {cx+r} {cy} A{r} {r} 0 1 0 {cx-r} {cy} Z"
def rect(x, y, w, h):
    return f"M{x} {y} H{x+w} V{y+h} H{x} Z"
# A glyph is a list of layers, drawn in order: (fill or None, line width or 0, line colour, path).
def S(fill, path, lw=1.5, lc=DARK): return (fill, lw, lc, path)
def L(lw, lc, path): return (None, lw, lc, path)

def page(x=7, y=3, w=19, h=26, fill=WHITE):
    f = 6
    return [S(fill, f"M{x} {y} H{x+w-f} L{x+w} {y+f} V{y+h} H{x} Z"), S(LGREY, f"M{x+w-f} {y} V{y+f} H{x+w} Z", 1)]
def text_lines(x, y, w, n, gap=4, colour=GREY):
    return [L(1.5, colour, ' '.join(f"M{x} {y+i*gap} H{x+w}" for i in range(n)))]
def magnifier(cx=13, cy=13, r=8, sign=None):
    g = [L(4.5, DARK, f"M{cx+r*0.7} {cy+r*0.7} L{cx+r*0.7+9} {cy+r*0.7+9}"), S(LBLUE, circle(cx, cy, r), 2.5)]
    if sign: g.append(L(2.5, DARK, f"M{cx-4} {cy} H{cx+4}" + (f" M{cx} {cy-4} V{cy+4}" if sign == '+' else '')))
    return g
def printer():
    return [S(WHITE, rect(9, 3, 14, 9)), S(GREY, rect(3, 11, 26, 12)), S(WHITE, rect(8, 18, 16, 11)),
            L(1, GREY, "M11 22 H21 M11 25 H21"), S(LGREEN, rect(24, 13, 3, 2), 0)]
def disk(x=0, y=0, s=1.0):
    p = lambda xx, yy: f"{x+xx*s} {y+yy*s}"
    return [S(BLUE, f"M{p(4,4)} L{p(24,4)} L{p(28,8)} L{p(28,28)} L{p(4,28)} Z"),
            S(LGREY, f"M{p(9,4)} L{p(22,4)} L{p(22,12)} L{p(9,12)} Z", 1),
            S(DARK, f"M{p(18,6)} L{p(20,6)} L{p(20,10)} L{p(18,10)} Z", 0),
            S(WHITE, f"M{p(8,17)} L{p(24,17)} L{p(24,28)} L{p(8,28)} Z", 1),
            L(1, GREY, f"M{p(10,21)} L{p(22,21)} M{p(10,24)} L{p(22,24)}")]
def plus_badge(cx=24, cy=24, r=7, colour=GREEN):
    return [S(colour, circle(cx, cy, r), 1), L(2.5, WHITE, f"M{cx-4} {cy} H{cx+4} M{cx} {cy-4} V{cy+4}")]
def x_badge(cx=24, cy=24, r=7):
    return [S(RED, circle(cx, cy, r), 1), L(2.5, WHITE, f"M{cx-3} {cy-3} L{cx+3} {cy+3} M{cx+3} {cy-3} L{cx-3} {cy+3}")]
def speaker(x=0):
    return [S(GREY, f"M{x+3} 12 H{x+9} L{x+17} 5 V27 L{x+9} 20 H{x+3} Z")]
def waves(x=0):
    return [L(2.5, BLUE, f"M{x+21} 11 A7 7 0 0 1 {x+21} 21 M{x+25} 7 A12 12 0 0 1 {x+25} 25")]
def monitor():
    return [S(DARK, rect(2, 4, 28, 19), 1), S(LBLUE, rect(4, 6, 24, 15), 0), S(GREY, "M12 23 H20 L22 28 H10 Z", 1)]
def lines_align(kind):
    rows = [(4, 24), (9, 16), (14, 24), (19, 16), (24, 24)]
    path = []
    for y, w in rows:
        if kind == 'left': x = 4
        elif kind == 'right': x = 28 - w
        elif kind == 'center': x = 16 - w / 2
        else: x, w = 4, 24
        path.append(f"M{x} {y+2} H{x+w}")
    return [L(3, DARK, ' '.join(path))]

G = {
 'paste': [S(BROWN, rect(5, 5, 22, 25)), S(GREY, rect(11, 2, 10, 6), 1), S(WHITE, rect(9, 10, 14, 17), 1)] + text_lines(11, 15, 10, 3),
 'cut': [L(2.5, GREY, "M10 3 L21 19 M22 3 L11 19"), S(None, circle(9, 24, 4.5), 2.5, RED), S(None, circle(23, 24, 4.5), 2.5, RED)],
 'copy': page(3, 2, 17, 21) + page(12, 9, 17, 21) + text_lines(15, 18, 10, 3),
 'speaker': speaker() + waves(),
 'printer': printer(),
 'preview': page(3, 2, 19, 26) + text_lines(6, 10, 10, 3) + magnifier(19, 19, 6),
 'zoomIn': magnifier(13, 13, 9, '+'),
 'zoomOut': magnifier(13, 13, 9, '-'),
 'find': magnifier(13, 13, 9),
 'new': page() + plus_badge(),
 'open': [S(YELLOW, "M3 6 H12 L15 9 H27 V27 H3 Z"), S(LYELLOW, "M3 27 L8 14 H31 L26 27 Z")],
 'picture': [S(LBLUE, rect(2, 5, 28, 22)), S(GREEN, "M3 26 L12 14 L18 21 L22 17 L29 26 Z", 0), S(YELLOW, circle(23, 11, 3), 0)],
 'text': [L(4.5, DARK, "M5 29 L16 3 L27 29 M9.5 20 H22.5")],
 'undo': [L(4, BLUE, "M9 12 H19 A7.5 7.5 0 0 1 19 27 H11"), S(BLUE, "M2 12 L11 4 V20 Z", 1)],
 'redo': [L(4, BLUE, "M23 12 H13 A7.5 7.5 0 0 0 13 27 H21"), S(BLUE, "M30 12 L21 4 V20 Z", 1)],
 'play': [S(GREEN, "M8 4 L28 16 L8 28 Z")],
 'stop': [S(RED, rect(6, 6, 20, 20))],
 'pause': [S(BLUE, rect(7, 5, 7, 22)), S(BLUE, rect(18, 5, 7, 22))],
 'newScene': [S(WHITE, rect(2, 4, 24, 19)), S(LBLUE, rect(4, 6, 20, 5), 0)] + text_lines(6, 15, 14, 2) + plus_badge(24, 24),
 'deleteScene': [S(WHITE, rect(2, 4, 24, 19)), S(LBLUE, rect(4, 6, 20, 5), 0)] + text_lines(6, 15, 14, 2) + x_badge(24, 24),
 'note': [L(3, DARK, "M22 5 V23 M22 5 C27 8 29 12 26 16"), S(DARK, circle(17, 23, 5), 0)],
 'film': [S(DARK, rect(5, 2, 22, 28), 1), S(LBLUE, rect(10, 5, 12, 10), 0), S(LBLUE, rect(10, 17, 12, 10), 0),
          S(WHITE, ' '.join(rect(6.5, y, 2, 2) + ' ' + rect(23.5, y, 2, 2) for y in (5, 10, 15, 20, 25)), 0)],
 'deleteX': [L(5, RED, "M7 7 L25 25 M25 7 L7 25")],
 'check': [L(5, GREEN, "M5 17 L13 25 L27 7")],
 'left': [S(BLUE, "M3 16 L15 4 V11 H29 V21 H15 V28 Z")],
 'right': [S(BLUE, "M29 16 L17 4 V11 H3 V21 H17 V28 Z")],
 'up': [S(BLUE, "M16 3 L28 15 H21 V29 H11 V15 H4 Z")],
 'home': [S(YELLOW, rect(7, 15, 18, 14)), S(RED, "M2 16 L16 3 L30 16 Z"), S(BROWN, rect(13, 20, 6, 9), 1)],
 'globe': [S(LBLUE, circle(16, 16, 13), 2, BLUE), L(1.5, BLUE, "M16 3 A6 13 0 0 0 16 29 A6 13 0 0 0 16 3 M3 16 H29 M5 9.5 H27 M5 22.5 H27")],
 'help': [S(BLUE, circle(16, 16, 14), 1), L(3.5, WHITE, "M11 12 A5 5 0 1 1 18 16.5 C16 17.5 16 19 16 21"), S(WHITE, circle(16, 25.5, 2), 0)],
 'action': [S(YELLOW, "M19 2 L6 18 H15 L12 30 L26 12 H17 Z")],
 'close': page() + x_badge(),
 'saveAs': disk(0, 0, 0.85) + [S(ORANGE, "M17 29 L19 23 L28 14 L31 17 L22 26 Z", 1)],
 'save': disk(),
 'toFront': [S(LGREY, rect(3, 3, 17, 17)), S(BLUE, rect(12, 12, 17, 17))],
 'toBack': [S(BLUE, rect(12, 12, 17, 17)), S(LGREY, rect(3, 3, 17, 17))],
 'refresh': [L(4, GREEN, "M26 16 A10 10 0 1 1 20 7"), S(GREEN, "M15 2 L25 5 L18 13 Z", 1)],
 'palette': [S(LYELLOW, "M16 3 C4 3 1 13 3 20 C5 28 15 30 20 26 C23 24 18 21 22 19 C28 17 31 14 29 9 C27 5 22 3 16 3 Z"),
             S(RED, circle(9, 12, 2.5), 0), S(BLUE, circle(15, 8, 2.5), 0), S(GREEN, circle(22, 9, 2.5), 0), S(PURPLE, circle(9, 20, 2.5), 0)],
 'actor': [S(LYELLOW, circle(16, 9, 6)), S(BLUE, "M5 30 C5 19 10 16 16 16 C22 16 27 19 27 30 Z")],
 'settings': [L(2, DARK, "M4 8 H28 M4 16 H28 M4 24 H28"), S(BLUE, rect(8, 5, 5, 6), 1), S(BLUE, rect(19, 13, 5, 6), 1), S(BLUE, rect(12, 21, 5, 6), 1)],
 'chart': [L(1.5, DARK, "M3 3 V29 H29"), S(BLUE, rect(7, 16, 5, 12), 1), S(GREEN, rect(14, 9, 5, 19), 1), S(ORANGE, rect(21, 13, 5, 15), 1)],
 'tutorial': [S(DARK, rect(2, 5, 28, 22), 1), S(LBLUE, rect(5, 8, 22, 16), 0), S(GREEN, "M13 11 L21 16 L13 21 Z", 1)],
 # publish
 'viewer': monitor() + [S(GREEN, "M12 8 L21 13.5 L12 19 Z", 1)],
 'projector': [S(WHITE, rect(2, 4, 28, 23)), S(BLUE, rect(2, 4, 28, 5)), S(RED, rect(25, 5, 3, 3), 0), S(GREEN, "M12 13 L21 18 L12 23 Z", 1)],
 'flash': [S(RED, "M6 2 H26 A4 4 0 0 1 30 6 V26 A4 4 0 0 1 26 30 H6 A4 4 0 0 1 2 26 V6 A4 4 0 0 1 6 2 Z"),
           L(3.5, WHITE, "M22 8 C15 6 14 11 14 16 V25 M9 15 H20")],
 'printSetup': printer() + [S(YELLOW, circle(25, 25, 6), 1), S(DARK, circle(25, 25, 2), 0)],
 'printOptions': page(4, 2, 20, 27) + text_lines(7, 10, 12, 4) + [S(BLUE, "M17 29 L19 23 L28 14 L31 17 L22 26 Z", 1)],
 'wayfold': [S(WHITE, "M2 6 L11 3 V26 L2 29 Z"), S(LBLUE, "M11 3 L21 6 V29 L11 26 Z"), S(WHITE, "M21 6 L30 3 V26 L21 29 Z")],
 'publishWeb': [S(LBLUE, circle(14, 18, 11), 2, BLUE), L(1.5, BLUE, "M14 7 A5 11 0 0 0 14 29 A5 11 0 0 0 14 7 M3 18 H25"), S(GREEN, "M25 2 L32 10 H28 V17 H22 V10 H18 Z", 1)],
 'social': [S(LBLUE, "M2 4 H20 V16 H10 L5 21 V16 H2 Z"), S(WHITE, "M12 12 H30 V24 H27 V29 L22 24 H12 Z")],
 'upload': [L(2.5, DARK, "M4 22 V28 H28 V22"), S(GREEN, "M16 2 L26 12 H20 V23 H12 V12 H6 Z")],
 'manage': [S(BLUE, rect(3, 5, 4, 4), 0), S(BLUE, rect(3, 14, 4, 4), 0), S(BLUE, rect(3, 23, 4, 4), 0), L(3, DARK, "M11 7 H29 M11 16 H29 M11 25 H29")],
 'app': [S(BLUE, rect(3, 3, 11, 11)), S(GREEN, rect(18, 3, 11, 11)), S(ORANGE, rect(3, 18, 11, 11)), S(PURPLE, rect(18, 18, 11, 11))],
 # tools
 'volume': speaker() + [L(2.5, GREEN, "M21 21 L29 9")],
 'balance': [L(2, DARK, "M16 6 V28 M10 28 H22 M4 10 H28"), S(LBLUE, "M4 10 L1 19 H9 Z", 1), S(LBLUE, "M28 10 L25 19 H33 Z", 1)],
 'opacity': [S(BLUE, rect(3, 3, 19, 19)), S('#C9DEF3', rect(10, 10, 19, 19), 1)],
 'rotate': [L(4, BLUE, "M7 18 A10 10 0 1 0 12 8"), S(BLUE, "M5 3 L16 4 L9 13 Z", 1)],
 'scale': [S(None, rect(3, 3, 26, 26), 1.5, GREY), S(LBLUE, rect(3, 15, 14, 14)), L(3, BLUE, "M14 18 L26 6"), S(BLUE, "M28 4 L28 13 L19 4 Z", 0)],
 'move': [L(2.5, BLUE, "M16 4 V28 M4 16 H28"), S(BLUE, "M16 1 L21 7 H11 Z M16 31 L21 25 H11 Z M1 16 L7 11 V21 Z M31 16 L25 11 V21 Z", 0)],
 'clear': [S(PINK := '#F2A7B8', "M4 20 L16 8 L27 19 L18 28 H10 Z"), L(1.5, DARK, "M10 14 L21 25"), L(2, GREY, "M18 28 H29")],
 'fade': [S(DARK, rect(3, 6, 8, 20), 0), S('#7B8794', rect(12, 6, 8, 20), 0), S('#C3CAD2', rect(21, 6, 8, 20), 0)],
 # text formatting
 'bold': [L(4.5, DARK, "M9 4 V28 H18 A6 6 0 0 0 18 16 H9 M9 4 H17 A6 6 0 0 1 17 16")],
 'italic': [L(3, DARK, "M13 28 L19 4 M9 28 H18 M14 4 H23")],
 'underline': [L(3.5, DARK, "M9 3 V14 A7 7 0 0 0 23 14 V3"), L(2.5, DARK, "M6 28 H26")],
 'grow': [L(4, DARK, "M3 29 L12 6 L21 29 M6.5 21 H17.5"), S(BLUE, "M26 3 L31 10 H21 Z", 0)],
 'shrink': [L(3.5, DARK, "M5 29 L12 12 L19 29 M8 23 H16"), S(BLUE, "M26 10 L31 3 H21 Z", 0)],
 'case': [L(3.5, DARK, "M2 27 L9 8 L16 27 M5 20 H13"), S(None, circle(23.5, 22.5, 4.5), 3, DARK), L(3, DARK, "M28 16 V28")],
 'fontColor': [L(4, DARK, "M7 22 L16 3 L25 22 M10.5 15 H21.5"), S(RED, rect(3, 25, 26, 5), 0)],
 'bullets': [S(DARK, circle(6, 8, 2.5), 0), S(DARK, circle(6, 16, 2.5), 0), S(DARK, circle(6, 24, 2.5), 0), L(2.5, DARK, "M12 8 H29 M12 16 H29 M12 24 H29")],
 'outdent': [L(2.5, DARK, "M4 5 H28 M14 12 H28 M14 19 H28 M4 26 H28"), S(BLUE, "M4 15.5 L11 10 V21 Z", 0)],
 'indent': [L(2.5, DARK, "M4 5 H28 M14 12 H28 M14 19 H28 M4 26 H28"), S(BLUE, "M11 15.5 L4 10 V21 Z", 0)],
 'spacing': [L(2.5, DARK, "M13 6 H29 M13 13 H29 M13 20 H29 M13 27 H29"), S(BLUE, "M6 2 L10 8 H2 Z M6 30 L10 24 H2 Z", 0), L(1.5, BLUE, "M6 7 V25")],
 'alignLeft': lines_align('left'), 'center': lines_align('center'), 'alignRight': lines_align('right'), 'justify': lines_align('justify'),
 'blockBackground': [S(YELLOW, rect(4, 4, 24, 24), 1)] + text_lines(8, 11, 16, 3, 5, DARK),
 'blockBorder': [S(None, rect(4, 4, 24, 24), 3, RED)] + text_lines(9, 11, 14, 3, 5, DARK),
 'textColor': [L(4, DARK, "M7 22 L16 3 L25 22 M10.5 15 H21.5"), S(RED, rect(3, 25, 26, 5), 0)],
 # print preview
 'twoPages': page(1, 4, 14, 22) + page(17, 4, 14, 22) + text_lines(3, 13, 8, 2) + text_lines(19, 13, 8, 2),
 'pageNext': page(2, 2, 19, 26) + text_lines(5, 10, 10, 3) + [S(GREEN, "M20 13 H28 V21 H32 L24 31 L16 21 H20 Z", 1)],
 'pagePrevious': page(2, 2, 19, 26) + text_lines(5, 10, 10, 3) + [S(GREEN, "M24 12 L32 22 H28 V30 H20 V22 H16 Z", 1)],
}

def write(path, title, glyphs, size, note):
    n = len(glyphs)
    out = [f"# {title}: {n} pictures of {size} by {size} pixels side by side, on",
           "# magenta, which the ribbon reads as transparent. Each picture is drawn on a",
           "# 32-unit square and placed scaled." + (f" {note}" if note else ''),
           f"movie size={n*size}x{size} rate=12 background=#FF00FF version=8"]
    done = set()
    for g in glyphs:
        if g in done: continue
        done.add(g)
        # One shape per glyph: its layers are its paths, each with its own fill and line.
        out.append(f"shape {g}")
        paths = []
        for fill, lw, lc, p in G[g]:
            f = l = 0
            if fill:
                out.append(f"    fill solid {fill}")
                f = sum(1 for x in out[out.index(f'shape {g}'):] if x.startswith('    fill'))
            if lw:
                out.append(f"    line {lw} {lc}")
                l = sum(1 for x in out[out.index(f'shape {g}'):] if x.startswith('    line'))
            paths.append(f'    path fill={f} line={l} "{p}"')
        out.extend(paths)
    out.append("frame 1")
    scale = size / 32
    for i, g in enumerate(glyphs):
        out.append(f"    place {g} depth={i+1} x={i*size} scale={scale:g}")
    open(path, 'w').write('\n'.join(out) + '\n')

MAIN = ['paste', 'cut', 'copy', 'speaker', 'printer', 'preview', 'zoomIn', 'new', 'open', 'zoomOut',
        'picture', 'text', 'undo', 'redo', 'play', 'check', 'newScene', 'note', 'film', 'stop',
        'pause', 'palette', 'actor', 'settings', 'saveAs', 'close', 'save', 'deleteX', 'toFront', 'toBack',
        'refresh', 'left', 'right', 'home', 'find', 'action', 'globe', 'tutorial', 'chart', 'help']
PUBLISH = ['viewer', 'projector', 'flash', 'preview', 'printer', 'printSetup', 'printOptions', 'wayfold',
           'publishWeb', 'check', 'deleteScene', 'social', 'upload', 'manage', 'app']
TOOLS = ['paste', 'cut', 'copy', 'volume', 'balance', 'opacity', 'rotate', 'scale', 'move', 'clear',
         'fade', 'play', 'stop', 'undo', 'redo', 'check']
FONT = ['grow', 'shrink', 'clear', 'bold', 'italic', 'underline', 'case', 'fontColor']
PARAGRAPH = ['bullets', 'outdent', 'indent', 'spacing', 'alignLeft', 'center', 'alignRight', 'justify']
STYLE = ['bold', 'italic', 'underline', 'textColor']
# The print preview's category: its small pictures (the category's own first), then its
# large ones.
PREVIEW_SMALL = ['preview', 'twoPages', 'pageNext', 'pagePrevious', 'printer', 'close', 'zoomIn', 'zoomOut']
PREVIEW_LARGE = ['printer', 'zoomIn', 'zoomOut', 'close', 'twoPages']
assert len(MAIN) == 40 and len(PUBLISH) == 15 and len(TOOLS) == 16
d = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
for ident, glyphs, size in [(516, MAIN, 16), (517, MAIN, 32), (466, PUBLISH, 19), (465, PUBLISH, 38),
                            (359, TOOLS, 16), (358, TOOLS, 32), (17090, PREVIEW_SMALL, 16),
                            (17089, PREVIEW_LARGE, 32)]:
    write(f"{d}/strip_{ident}.movie", f"Button strip {ident}", glyphs, size, '')

# Gallery pictures: a printed or folded page per item, drawn at the picture's own size.
def gallery_page(w, h, slides, notes):
    """A page of w x h with slide rectangles and note blocks (x, y, w, h on the page)."""
    layers = [S(WHITE, rect(1, 1, w - 2, h - 2), 1, GREY)]
    for x, y, sw, sh in slides:
        layers.append(S(LBLUE, rect(x, y, sw, sh), 1, BLUE))
    for x, y, nw, nh in notes:
        rows = max(1, int(nh // 4))
        layers.append(L(1, GREY, ' '.join(f"M{x} {y + 2 + i * 4} H{x + nw}" for i in range(rows))))
    return layers

def write_gallery(path, title, pages, w, h):
    out = [f"# {title}: {len(pages)} pictures of {w} by {h} pixels side by side, on",
           "# magenta, which the ribbon reads as transparent.",
           f"movie size={len(pages)*w}x{h} rate=12 background=#FF00FF version=8"]
    for i, layers in enumerate(pages):
        out.append(f"shape item{i}")
        paths = []
        fills = lines = 0
        for fill, lw, lc, p in layers:
            f = l = 0
            if fill:
                out.append(f"    fill solid {fill}"); fills += 1; f = fills
            if lw:
                out.append(f"    line {lw} {lc}"); lines += 1; l = lines
            paths.append(f'    path fill={f} line={l} "{p}"')
        out.extend(paths)
    out.append("frame 1")
    for i in range(len(pages)):
        out.append(f"    place item{i} depth={i+1} x={i*w}")
    open(path, 'w').write('\n'.join(out) + '\n')

# eWayfold layouts (476): a slide alone, then its notes below, above, left and right.
WAYFOLD = [gallery_page(96, 56, [(18, 8, 60, 40)], []),
           gallery_page(96, 56, [(26, 5, 44, 28)], [(10, 38, 76, 14)]),
           gallery_page(96, 56, [(26, 23, 44, 28)], [(10, 5, 76, 14)]),
           gallery_page(96, 56, [(46, 10, 44, 36)], [(6, 10, 34, 36)]),
           gallery_page(96, 56, [(6, 10, 44, 36)], [(56, 10, 34, 36)])]
# Print layouts (467): three and four slides in a column with notes, four and six in a grid.
PRINT = [gallery_page(44, 56, [(5, 5 + i * 16, 16, 12) for i in range(3)], [(25, 5 + i * 16, 14, 12) for i in range(3)]),
         gallery_page(44, 56, [(5 + c * 18, 8 + r * 22, 16, 18) for r in range(2) for c in range(2)], []),
         gallery_page(44, 56, [(5, 4 + i * 12, 16, 10) for i in range(4)], [(25, 4 + i * 12, 14, 8) for i in range(4)]),
         gallery_page(44, 56, [(5 + c * 18, 5 + r * 16, 16, 13) for r in range(3) for c in range(2)], []),
         gallery_page(44, 56, [(5, 4 + i * 8, 14, 6) for i in range(6)], [(23, 4 + i * 8, 16, 4) for i in range(6)])]
write_gallery(f"{d}/gallery_476.movie", "The eWayfold layouts' gallery", WAYFOLD, 96, 56)
write_gallery(f"{d}/gallery_467.movie", "The print layouts' gallery", PRINT, 44, 56)

for ident, glyphs in [(125, FONT), (150, PARAGRAPH + ['blockBackground', 'blockBorder']), (375, PARAGRAPH),
                      (459, STYLE), (460, STYLE)]:
    write(f"{d}/toolbar_{ident}.movie", f"Toolbar {ident}'s buttons", glyphs, 16, '')
