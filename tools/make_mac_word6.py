#!/usr/bin/env python3
"""Makes mac_word6.doc from word6_title.doc: a Word 6 document as Word for the
Macintosh saves it. The FIB's environment byte (0x12) becomes 1 (Macintosh),
and the text and the title are rewritten in Mac Roman, byte for byte as long
as before, so no table of the document moves.

    python3 make_mac_word6.py word6_title.doc mac_word6.doc
"""
import struct
import sys

from make_word6_lists import stream_offsets

TEXT = 'L\u2019auteur: strat\u00e9gie d\u2019o\u00f9, \u00abZo\u00eb\u00bb \u2013 \ufb01n\u2026 \u20ac5 \u2122!'
TITLE = 'R\u00e9sum\u00e9 f\u00fcr \u00c4rzte, Word 6'
TABLE_AT = 0x360  # the string table word6_title.doc added: its third string is the title


def main(src, dst):
    d = bytearray(open(src, 'rb').read())
    offs = stream_offsets(d, 'WordDocument')
    wd = bytearray(d[o] for o in offs)
    wd[0x12] = 1
    fc_min, fc_mac = struct.unpack_from('<II', wd, 0x18)
    text = TEXT.encode('mac_roman') + b'\r'
    assert len(text) == fc_mac - fc_min, (len(text), fc_mac - fc_min)
    wd[fc_min:fc_mac] = text
    title = TITLE.encode('mac_roman')
    # The table's byte length, two empty strings, then the title's length and bytes.
    at = TABLE_AT + 4
    assert wd[TABLE_AT + 2:at] == b'\0\0' and wd[at] == len(title), wd[TABLE_AT:at + 1]
    wd[at + 1:at + 1 + len(title)] = title
    for o, b in zip(offs, wd):
        d[o] = b
    open(dst, 'wb').write(d)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
