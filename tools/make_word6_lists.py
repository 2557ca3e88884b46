#!/usr/bin/env python3
"""Makes word6_lists.doc from Word6.doc: the text becomes eight paragraphs,
five of them carrying Word 6 auto-numbering (an ANLD and its level): a
numbered list of two levels and a bulleted list. Only bytes inside the
WordDocument stream change (the text and the paragraph disk page), so the
compound file keeps its layout.

    python3 make_word6_lists.py Word6.doc word6_lists.doc
"""
import struct
import sys


def stream_offsets(d, name):
    """File offsets of every byte of a stream of a version 3 compound file."""
    ss = 1 << struct.unpack_from('<H', d, 0x1E)[0]
    off = lambda s: (s + 1) * ss
    nfat, dirstart, minicut, mfs = struct.unpack_from('<I', d, 0x2C)[0], *struct.unpack_from('<I', d, 0x30), \
        struct.unpack_from('<I', d, 0x38)[0], struct.unpack_from('<I', d, 0x3C)[0]
    fat = []
    for s in struct.unpack_from('<109I', d, 0x4C)[:nfat]:
        fat += struct.unpack_from('<%dI' % (ss // 4), d, off(s))

    def chain(s):
        while s < 0xFFFFFFF0:
            yield s
            s = fat[s]

    def bytes_of(start):
        return [o for s in chain(start) for o in range(off(s), off(s) + ss)]

    entries = [e for s in chain(dirstart) for e in (d[off(s) + 128 * i: off(s) + 128 * (i + 1)]
                                                    for i in range(ss // 128))]
    root_start = struct.unpack_from('<I', entries[0], 116)[0]
    for e in entries:
        n = struct.unpack_from('<H', e, 64)[0]
        if e[:max(n - 2, 0)].decode('utf-16-le') != name:
            continue
        start, size = struct.unpack_from('<II', e, 116)
        if size >= minicut:
            return bytes_of(start)[:size]
        minifat = []
        for s in chain(mfs):
            minifat += struct.unpack_from('<%dI' % (ss // 4), d, off(s))
        mini = bytes_of(root_start)
        out, s = [], start
        while s < 0xFFFFFFF0:
            out += mini[64 * s: 64 * (s + 1)]
            s = minifat[s]
        return out[:size]
    raise KeyError(name)


def anld6(nfc, before, after, text, number1=0, start=1, indent=360):
    """A 52-byte Word 6 ANLD: the 16-byte number level, four bytes, 32 text bytes."""
    a = struct.pack('<BBBBBBhHHHH', nfc, before, after, 0, 0, 0, 0, 20, start, indent, 0)
    a += bytes([number1, 0, 0, 0])
    return a + text.ljust(32, b'\0')


def papx6(anld=None, level=0):
    """A Word 6 paragraph exception of style 0: its word count, the style, the sprms."""
    body = struct.pack('<H', 0)
    if anld is not None:
        body += bytes([12, len(anld)]) + anld + bytes([13, level])
    if len(body) % 2:
        body += b'\0'
    return bytes([len(body) // 2]) + body


def main(src, dst):
    d = bytearray(open(src, 'rb').read())
    offs = stream_offsets(d, 'WordDocument')
    wd = bytearray(d[o] for o in offs)
    fc_min, fc_mac = struct.unpack_from('<II', wd, 0x18)
    paras = [b'Numbers', b'One', b'Sub a', b'Sub b', b'Two', b'Dots:', b'Red', b'Green']
    text = b''.join(p + b'\r' for p in paras)
    assert len(text) == fc_mac - fc_min, (len(text), fc_mac - fc_min)
    wd[fc_min:fc_mac] = text

    numbered = anld6(0, 0, 1, b'.', number1=ord('.'))  # "1." then, below it, "a."
    bullet = anld6(23, 0, 1, b'\xb7')                   # a bullet of the Symbol font
    kinds = [papx6(), papx6(numbered, 1), papx6(numbered, 2), papx6(numbered, 2), papx6(numbered, 1),
             papx6(), papx6(bullet, 11), papx6(bullet, 11)]

    fc_bte, lcb_bte = struct.unpack_from('<II', wd, 0x58 + 8 * 13)  # fcPlcfbtePapx
    pn = struct.unpack_from('<H', wd, fc_bte + lcb_bte - 2)[0]
    page = bytearray(512)
    fcs = [fc_min]
    for p in paras:
        fcs.append(fcs[-1] + len(p) + 1)
    crun = len(paras)
    struct.pack_into('<%dI' % (crun + 1), page, 0, *fcs)
    at, placed = 511, {}
    for i, k in enumerate(kinds):
        if k not in placed:
            at = (at - len(k)) & ~1
            page[at:at + len(k)] = k
            placed[k] = at
        page[4 * (crun + 1) + 7 * i] = placed[k] // 2
    assert at > 4 * (crun + 1) + 7 * crun
    page[511] = crun
    wd[512 * pn: 512 * (pn + 1)] = page
    for o, b in zip(offs, wd):
        d[o] = b
    open(dst, 'wb').write(d)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
