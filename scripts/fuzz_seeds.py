#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: small valid files of each kind the readers take.

Usage: fuzz_seeds.py OUTDIR  (makes OUTDIR/<target>/<seed> for each fuzz_<target>)
Only the standard library is used, so the seeds are the same wherever they are made.
"""
import base64
import os
import struct
import sys
import zlib


def config_seeds():
    head = '<?xml version="1.0" encoding="UTF-8" ?>\n'
    full = head + (
        '<Config>\n'
        '    <MainWindow>\n'
        '        <Left type="num" value="100" />\n'
        '        <Visible type="bool" value="true" />\n'
        '        <Zoom type="real" value="0.5" />\n'
        '        <Title type="str" value="caf\u00e9 \U0001F58C" />\n'
        '        <Blob />\n'
        '    </MainWindow>\n'
        '    <Palette>\n'
        '        <Count type="num" value="-2147483648" />\n'
        '        <Scale type="real" value="1e308" />\n'
        '        <Bad type="num" value="12x" />\n'
        '    </Palette>\n'
        '</Config>\n')
    return {
        'full.xml': full.encode('utf-8'),
        'empty_root.xml': (head + '<Config />\n').encode(),
        'other_root.xml': (head + '<Label><A><B type="str" value="x" /></A></Label>\n').encode(),
        'entities.xml': (head + '<Config><F><K type="str" value="&lt;&amp;&#x41;&quot;" />'
                         '<!-- note --><K type="bool" value="false"/></F></Config>').encode(),
    }


def packer_entry(name, data, storage):
    stored = zlib.compress(data) if storage == 1 else data
    header = struct.pack('<4sIII', b'PAC ', len(stored) + 132, storage, len(stored))
    header += struct.pack('<I', len(data)) + bytes(48) + name.encode().ljust(64, b'\0')
    assert len(header) == 132
    return header + stored


def packer_seeds():
    body = (packer_entry('a', b'hello', 0) + packer_entry('layer', bytes(range(256)) * 4, 1) +
            packer_entry('thumb', b'', 0) + packer_entry('a', b'second', 0))
    # The fuzz target takes the low four bits of its first byte as the container's offset and
    # the next two as the name it looks up: a, layer, thumb, missing.
    seeds = {'offset.bin': b'\x14' + b'JUNK' + body,
             'zlib_only.bin': b'\x10' + packer_entry('layer', b'x' * 3000, 1)}
    for i, name in enumerate(['a', 'layer', 'thumb', 'missing']):
        seeds['three_%s.bin' % name] = bytes([i << 4]) + body
    return seeds


def zlib_seeds():
    # Two bytes of capacity, then the stream.
    def seed(capacity, data):
        return struct.pack('<H', capacity) + data
    text = b'velmio ' * 200
    return {
        'fits.bin': seed(len(text), zlib.compress(text)),
        'short.bin': seed(len(text) - 1, zlib.compress(text)),
        'empty.bin': seed(16, zlib.compress(b'')),
        'stored.bin': seed(64, zlib.compress(bytes(range(64)), 0)),
        'best.bin': seed(4096, zlib.compress(bytes(4096), 9)),
    }


def vli_tile_stream(records, tile_size=128):
    out = struct.pack('<II', len(records), tile_size) if records else struct.pack('<I', 0)
    for x, y, method, data in records:
        out += struct.pack('<IIII', x, y, method, len(data)) + data
        out += bytes((4 - len(out) % 4) % 4)
    return out


def vli_seeds():
    # Byte 0: mode (low two bits) and image type (next bits: 1, 8, 16, 32, 64-bit); streams then
    # take two size bytes (1 + 3 x byte), descriptions two length bytes.
    def stream(mode, image_type, w_byte, h_byte, body):
        return bytes([mode | image_type << 2, w_byte, h_byte]) + body

    raw32 = bytes(range(256)) * 256                 # one 128 x 128 tile of 32-bit pixels
    line32 = b''.join(struct.pack('<I', y) + bytes([y]) * 512 for y in range(0, 31, 3))
    tiles = [(0, 0, 0, zlib.compress(raw32)), (1, 0, 0, zlib.compress(bytes(65536)))]
    try:
        import snappy
        tiles.append((0, 1, 1, snappy.compress(bytes([7]) * 65536)))
    except ImportError:
        pass
    seeds = {
        'line32.bin': stream(0, 3, 33, 10, line32),
        'line1.bin': stream(0, 0, 33, 10, struct.pack('<I', 2) + bytes([0x5A]) * 16),
        'tiles32.bin': stream(1, 3, 85, 85, vli_tile_stream(tiles)),
        'tiles8_64px.bin': stream(1, 1, 60, 60, vli_tile_stream(
            [(1, 1, 0, zlib.compress(bytes(range(64)) * 64))], 64)),
        'tiles_empty.bin': stream(1, 4, 1, 1, vli_tile_stream([])),
    }

    def described(mode, xml, binary):
        text = xml.encode()
        return bytes([mode]) + struct.pack('<H', len(text)) + text + binary

    layer = vli_tile_stream([(0, 0, 0, zlib.compress(raw32))])
    mask = vli_tile_stream([(0, 0, 0, zlib.compress(bytes(32768)))])
    doc = ('<?xml version="1.0" encoding="UTF-8" ?><Velmio width="200" height="100">'
           '<Thumb width="4" height="2" bin="thumb" /><Layers active="0">'
           '<Layer name="a" width="200" height="100" binType="2" bin="layer0img" type="32bpp">'
           '<LayerMask width="200" height="100" binType="2" bin="layer0mask" /></Layer>'
           '<Layer name="b" width="200" height="100" bin="layer1img" type="8bpp" /></Layers></Velmio>')
    binary = (packer_entry('thumb', bytes(range(32)), 1) + packer_entry('layer0img', layer, 0) +
              packer_entry('layer0mask', mask, 0) +
              packer_entry('layer1img', struct.pack('<I', 5) + bytes(256), 1))
    seeds['description.bin'] = described(2, doc, binary)
    seeds['thumb.bin'] = described(3, doc, binary)
    # Resolutions far past any print, with a coarse halftone screen that grows with them.
    huge_dpi = ('<?xml version="1.0" encoding="UTF-8" ?><Velmio width="200" height="100" '
                'dpi="2147483647"><Layers active="0"><Layer name="h" width="200" height="100" '
                'type="8bpp" halftoneType="circle" halftoneLine="5" /><Layer name="x" width="200" '
                'height="100" type="8bpp" halftoneType="xline" halftoneLine="5" /></Layers></Velmio>')
    seeds['dpi_huge.bin'] = described(2, huge_dpi, b'')
    # Standalone vector-layer files: a stored size, one past the canvas limit, a malformed one.
    seeds['shapes.bin'] = described(2, '<?xml version="1.0" ?><VL w="400" h="300"><S type="rect" '
                                    'x="1" y="2" w="30" h="40" /><S /></VL>', b'')
    seeds['shapes_huge.bin'] = described(2, '<VL w="32761" h="2147483647"><S /></VL>', b'')
    seeds['shapes_malformed.bin'] = described(2, '<VL w="4x" h="-1"><S /></VL>', b'')
    return seeds


def tiff(width, height, samples, bits, photometric, pixels, rows_per_strip=None, res=(300, 1)):
    """Little-endian, uncompressed; the directory at 8 as the program writes it."""
    rps = rows_per_strip or height
    strips = (height + rps - 1) // rps
    row_bytes = (width * samples * bits + 7) // 8
    entries = 11
    ifd_size = 2 + entries * 12 + 4
    extra = 8 + ifd_size          # bits (3 shorts), resolutions (two rationals), strip offsets
    bits_at = extra
    res_at = bits_at + 6 + 2
    strip_table_at = res_at + 16
    counts_at = strip_table_at + (4 * strips if strips > 1 else 0)
    data_at = counts_at + (4 * strips if strips > 1 else 0)
    offsets = [data_at + s * rps * row_bytes for s in range(strips)]

    def entry(tag, typ, count, value):
        if typ == 3 and count == 1:
            return struct.pack('<HHIHH', tag, typ, count, value, 0)
        return struct.pack('<HHII', tag, typ, count, value)

    e = [entry(256, 4, 1, width), entry(257, 4, 1, height)]
    e.append(entry(258, 3, 3, bits_at) if samples == 3 else entry(258, 3, 1, bits))
    e += [entry(259, 3, 1, 1), entry(262, 3, 1, photometric)]
    e.append(entry(273, 4, strips, offsets[0] if strips == 1 else strip_table_at))
    e += [entry(277, 3, 1, samples), entry(278, 4, 1, rps)]
    e += [entry(282, 5, 1, res_at), entry(283, 5, 1, res_at + 8)]
    e.append(entry(279, 4, strips, row_bytes * rps if strips == 1 else counts_at))
    e.sort(key=lambda b: struct.unpack('<H', b[:2])[0])
    out = b'II' + struct.pack('<HI', 42, 8) + struct.pack('<H', len(e)) + b''.join(e)
    out += struct.pack('<I', 0)
    out += struct.pack('<HHH', bits, bits, bits) + b'\0\0'
    out += struct.pack('<IIII', res[0], res[1], res[0], res[1])
    if strips > 1:
        out += b''.join(struct.pack('<I', o) for o in offsets)
        out += b''.join(struct.pack('<I', min(rps, height - s * rps) * row_bytes)
                        for s in range(strips))
    assert len(out) == data_at
    assert len(pixels) == row_bytes * height
    return out + pixels


def tiff_file(tags, strips, big_endian=False):
    """A TIFF of the given tags {tag: (type, [values])} and strip (or tile) data, in either byte
    order; values that do not fit an entry follow the directory, then the data."""
    o = '>' if big_endian else '<'
    size = {1: 1, 3: 2, 4: 4, 5: 8}
    fmt = {1: 'B', 3: 'H', 4: 'I'}
    tags = dict(tags)
    data_tag, count_tag = (324, 325) if 322 in tags else (273, 279)
    tags[data_tag] = (4, [0] * len(strips))
    tags[count_tag] = (4, [len(b) for b in strips])
    ifd_size = 2 + 12 * len(tags) + 4
    extra_at = 8 + ifd_size
    extra = b''
    entries = []
    offsets_entry = None
    for tag in sorted(tags):
        typ, values = tags[tag]
        if typ == 5:
            raw = b''.join(struct.pack(o + 'II', n, d) for n, d in values)
        else:
            raw = struct.pack(o + fmt[typ] * len(values), *values)
        if len(raw) <= 4:
            field = raw + b'\0' * (4 - len(raw))
        else:
            field = struct.pack(o + 'I', extra_at + len(extra))
            if tag == data_tag:
                offsets_entry = len(extra)
            extra += raw + (b'\0' if len(raw) % 2 else b'')
        entries.append((tag, typ, len(values), field))
    data_at = extra_at + len(extra)
    offsets = []
    for b in strips:
        offsets.append(data_at)
        data_at += len(b)
    packed = struct.pack(o + 'I' * len(offsets), *offsets)
    if offsets_entry is None:
        entries = [(t, ty, n, packed + b'\0' * (4 - len(packed)) if t == data_tag else f)
                   for t, ty, n, f in entries]
    else:
        extra = extra[:offsets_entry] + packed + extra[offsets_entry + len(packed):]
    out = (b'MM' if big_endian else b'II') + struct.pack(o + 'HI', 42, 8)
    out += struct.pack(o + 'H', len(entries))
    out += b''.join(struct.pack(o + 'HHI', t, ty, n) + f for t, ty, n, f in entries)
    out += struct.pack(o + 'I', 0) + extra + b''.join(strips)
    return out


def packbits(data):
    """PackBits: runs of one byte, literals for the rest."""
    out, i = b'', 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run > 1:
            out += bytes([257 - run, data[i]])
            i += run
        else:
            j = i
            while j < len(data) and j - i < 128 and (j + 1 >= len(data) or data[j + 1] != data[j]):
                j += 1
            j = max(j, i + 1)
            out += bytes([j - i - 1]) + data[i:j]
            i = j
    return out


def lzw(data):
    """TIFF's LZW for short inputs: 9-bit codes, most significant bit first, clear code first."""
    table = {bytes([i]): i for i in range(256)}
    codes, word = [256], b''
    for c in data:
        w = word + bytes([c])
        if w in table:
            word = w
            continue
        codes.append(table[word])
        table[w] = len(table) + 2
        word = bytes([c])
    if word:
        codes.append(table[word])
    codes.append(257)
    assert len(table) + 2 < 510, 'the seed is too long for 9-bit codes'
    bits = ''.join(format(c, '09b') for c in codes)
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def tiff_seeds():
    w, h = 5, 4
    rgb = bytes(v for y in range(h) for x in range(w) for v in (x * 40, y * 60, 255 - x * 9))
    grey = bytes((x * 50 + y * 7) & 255 for y in range(h) for x in range(w))
    bilevel = bytes([0b10110000, 0b01000000, 0b11111000, 0])
    return {
        'rgb.tif': tiff(w, h, 3, 8, 2, rgb),
        'grey_white0.tif': tiff(w, h, 1, 8, 0, grey),
        'grey_black0_strips.tif': tiff(w, h, 1, 8, 1, grey, rows_per_strip=3),
        'bilevel.tif': tiff(w, h, 1, 1, 0, bilevel),
        'wide_bilevel.tif': tiff(19, 2, 1, 1, 1, bytes([0xA5, 0x5A, 0xE0, 0x0F, 0xF0, 0x20])),
        'dpi_huge.tif': tiff(w, h, 1, 8, 0, grey, res=(0xFFFFFFFF, 1)),
    } | tiff_codec_seeds(w, h, rgb, grey, bilevel)


def tiff_codec_seeds(w, h, rgb, grey, bilevel):
    """The layouts other programs write: every compression, big-endian, 16-bit, alpha, palette,
    tiles and separate planes."""
    def base(samples, bits, photometric, compression=1):
        return {256: (4, [w]), 257: (4, [h]), 258: (3, [bits] * samples), 259: (3, [compression]),
                262: (3, [photometric]), 277: (3, [samples]), 278: (4, [h])}
    grey16 = b''.join(struct.pack('>H', v * 257 + 3) for v in grey)
    rgba = bytes(v for i in range(w * h) for v in rgb[3 * i:3 * i + 3] + bytes([i * 13 & 255]))
    palette = base(1, 4, 3) | {320: (3, [i * 4369 for i in range(16)] * 3)}
    row4 = lambda r: r + b'\0' * (len(r) % 2)
    nibbles = b''.join(bytes((r[i] & 0xF0) | (r[i + 1] >> 4) for i in range(0, len(r), 2))
                       for r in (row4(grey[y * w:(y + 1) * w]) for y in range(h)))
    tile = bytes(grey[y * w + x] if x < w and y < h else 0 for y in range(16) for x in range(16))
    planes = [bytes(rgb[3 * i + k] for i in range(w * h)) for k in range(3)]
    return {
        'lzw_grey.tif': tiff_file(base(1, 8, 1, 5), [lzw(grey)]),
        'deflate_rgb.tif': tiff_file(base(3, 8, 2, 8), [zlib.compress(rgb)]),
        'packbits_bilevel.tif': tiff_file(base(1, 1, 0, 32773), [packbits(bilevel)]),
        'be_grey16_deflate.tif': tiff_file(base(1, 16, 1, 8), [zlib.compress(grey16)], big_endian=True),
        'rgba_unassociated.tif': tiff_file(base(4, 8, 2) | {338: (3, [2])}, [rgba]),
        'palette4.tif': tiff_file(palette, [nibbles]),
        'tiled_grey.tif': tiff_file({k: v for k, v in base(1, 8, 1).items() if k != 278} |
                                   {322: (4, [16]), 323: (4, [16])}, [tile]),
        'separate_rgb.tif': tiff_file(base(3, 8, 2) | {284: (3, [2])}, planes),
        'upside_down_rgb.tif': tiff_file(base(3, 8, 2) | {274: (3, [4])}, [rgb]),
    }


def png(width, height, bit_depth, color_type, raw_rows, palette=None, trns=None, interlace=0):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    out = b'\x89PNG\r\n\x1a\n'
    out += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, bit_depth, color_type, 0, 0,
                                      interlace))
    if palette:
        out += chunk(b'PLTE', bytes(v for c in palette for v in c))
    if trns:
        out += chunk(b'tRNS', trns)
    out += chunk(b'IDAT', zlib.compress(b''.join(b'\0' + r for r in raw_rows)))
    return out + chunk(b'IEND', b'')


def png_seeds():
    w, h = 5, 3
    grey = [bytes((x * 50 + y) & 255 for x in range(w)) for y in range(h)]
    rgb = [bytes(v for x in range(w) for v in (x * 40, y * 80, 200)) for y in range(h)]
    rgba = [bytes(v for x in range(w) for v in (x * 40, y * 80, 200, x * 60)) for y in range(h)]
    ga = [bytes(v for x in range(w) for v in (x * 40, 255 - x * 40)) for y in range(h)]
    rgb16 = [bytes(v for x in range(w) for v in (x * 40, 1, y * 80, 2, 200, 3)) for y in range(h)]
    pal = [bytes((x + y) % 3 for x in range(w)) for y in range(h)]
    bits2 = [bytes([0b00011011, 0b11000000]) for _ in range(h)]
    return {
        'grey8.png': png(w, h, 8, 0, grey),
        'grey2.png': png(w, h, 2, 0, bits2),
        'rgb.png': png(w, h, 8, 2, rgb),
        'rgba.png': png(w, h, 8, 6, rgba),
        'grey_alpha.png': png(w, h, 8, 4, ga),
        'rgb16.png': png(w, h, 16, 2, rgb16),
        'palette_trns.png': png(w, h, 8, 3, pal, palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255)],
                                trns=b'\x80'),
        'interlaced.png': png(1, 1, 8, 0, [b'\x7f'], interlace=1),
    }


def apng(width, height, frames, default_in_animation=True, color_type=6, palette=None,
         trns=None):
    """frames: (x, y, w, h, dispose, blend, raw rows); the first is the default image."""
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    out = b'\x89PNG\r\n\x1a\n'
    out += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, color_type, 0, 0, 0))
    out += chunk(b'acTL', struct.pack('>II', len(frames) - (0 if default_in_animation else 1), 0))
    if palette:
        out += chunk(b'PLTE', bytes(v for c in palette for v in c))
    if trns:
        out += chunk(b'tRNS', trns)
    seq = 0
    for i, (x, y, w, h, dispose, blend, rows) in enumerate(frames):
        data = zlib.compress(b''.join(b'\1' + r for r in rows))
        if i > 0 or default_in_animation:
            out += chunk(b'fcTL', struct.pack('>IIIIIHHBB', seq, w, h, x, y, 1, 10, dispose, blend))
            seq += 1
        if i == 0:
            out += chunk(b'IDAT', data)
        else:
            out += chunk(b'fdAT', struct.pack('>I', seq) + data)
            seq += 1
    return out + chunk(b'IEND', b'')


def apng_seeds():
    def rgba(w, h, v):
        return [bytes((x * 40 + v) & 255 for x in range(w * 4)) for _ in range(h)]
    def idx(w, h):
        return [bytes(x % 3 for x in range(w)) for _ in range(h)]
    return {
        'dispose_blend.png': apng(5, 3, [(0, 0, 5, 3, 0, 0, rgba(5, 3, 0)),
                                         (1, 1, 2, 2, 1, 1, rgba(2, 2, 7)),
                                         (3, 0, 2, 3, 2, 0, rgba(2, 3, 9))]),
        'default_outside.png': apng(4, 2, [(0, 0, 4, 2, 0, 0, rgba(4, 2, 1)),
                                           (0, 0, 1, 1, 0, 0, rgba(1, 1, 5))],
                                    default_in_animation=False),
        'palette_trns.png': apng(3, 2, [(0, 0, 3, 2, 0, 0, idx(3, 2)), (1, 0, 2, 2, 0, 1, idx(2, 2))],
                                 color_type=3, palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255)],
                                 trns=b'\x00\x80'),
    }


def icc_embedded_seeds():
    """The first byte picks the reader: 0 PNG, 1 JPEG."""
    profile = bytes(range(256)) * 3
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    iccp = chunk(b'iCCP', b'icc\0\0' + zlib.compress(profile))
    rgb = [bytes((x * 40, y * 80, 200)) for y in range(1) for x in range(1)]
    base = png(1, 1, 8, 2, rgb)
    with_icc = base[:33] + iccp + base[33:]

    def segment(marker, body):
        return struct.pack('>HH', marker, len(body) + 2) + body
    parts = [profile[:400], profile[400:]]
    jpeg = b'\xff\xd8' + segment(0xFFE0, b'JFIF\0\1\1\0\0\1\0\1\0\0')
    for i, part in enumerate(parts):
        jpeg += segment(0xFFE2, b'ICC_PROFILE\0' + bytes((i + 1, len(parts))) + part)
    jpeg += segment(0xFFE2, b'MPF\0' + bytes(20))
    jpeg += segment(0xFFDA, bytes((1, 1, 0, 0, 63, 0))) + b'\x12\x34\xff\xd9'
    return {'png_iccp.bin': b'\0' + with_icc, 'jpeg_icc.bin': b'\1' + jpeg}


def bmp(width, height, bits, palette, rows, ppm=11811):
    row_bytes = (width * bits + 7) // 8
    pad = (4 - row_bytes % 4) % 4
    pixels = b''.join(r + bytes(pad) for r in reversed(rows))
    pal = b''.join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    head = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), ppm, ppm,
                       len(palette) if bits != 24 else 0, 0)
    return head + info + pal + pixels


def bmp_seeds():
    w, h = 3, 2
    rgb = [bytes(v for x in range(w) for v in (x * 80, y * 100, 50)) for y in range(h)]
    idx = [bytes((x + y) % 4 for x in range(w)) for y in range(h)]
    colours = [(255, 0, 0), (0, 128, 0), (0, 0, 255), (255, 255, 255)]
    greys = [(i, i, i) for i in range(256)]
    return {
        'rgb24.bmp': bmp(w, h, 24, [], rgb),
        'colour8.bmp': bmp(w, h, 8, colours, idx),
        'grey8.bmp': bmp(w, h, 8, greys, [bytes([0, 128, 255]), bytes([64, 32, 16])]),
        'white_black1.bmp': bmp(11, 2, 1, [(255, 255, 255), (0, 0, 0)],
                                [bytes([0xA5, 0xE0]), bytes([0x0F, 0x20])]),
        'black_white1.bmp': bmp(9, 1, 1, [(0, 0, 0), (255, 255, 255)], [bytes([0x5A, 0x80])]),
        'dpi_huge.bmp': bmp(w, h, 24, [], rgb, ppm=0x7FFFFFFF),
    }


def clipboard_seeds():
    """Bitmap blocks (0 and a BMP without its file header) and own blocks (1 and the block)."""
    seeds = {'dib_' + name.replace('.bmp', '.bin'): b'\0' + data[14:]
             for name, data in bmp_seeds().items()}
    fields = struct.pack('<IiiHHIIiiII', 40, 2, -2, 1, 16, 3, 8, 0, 0, 0, 0)
    seeds['dib_565_topdown.bin'] = b'\0' + fields + struct.pack('<III', 0xF800, 0x7E0, 0x1F) + bytes(8)
    seeds['own_image.bin'] = b'\1KELM' + struct.pack('<ii', 0xFF0000, 0)
    seeds['own_list.bin'] = b'\1KELM' + struct.pack('<ii', 100, 24) + struct.pack('<6i', 7, 0, 5, 2, 1, 4)
    return seeds


def clip_vector_seeds():
    """Own object blocks after a first byte, the object count of the open layer; this run's
    token (1) follows the payload."""
    token = struct.pack('<Q', 1)

    def block(kind, fields, indices, tail=token):
        payload = struct.pack('<4i', *fields, len(indices)) + struct.pack('<%di' % len(indices), *indices)
        return b'KELM' + struct.pack('<ii', kind, len(payload)) + payload + tail

    return {
        'copy.bin': b'\x0a' + block(100, (7, 0, 10), [0, 3, 9]),
        'cut.bin': b'\x05' + block(101, (7, 0, 5), [1, 4]),
        'empty_list.bin': b'\x05' + block(100, (7, 0, 5), []),
        'other_run.bin': b'\x05' + block(100, (7, 0, 5), [1], struct.pack('<Q', 2)),
        'empty.bin': b'\x00KELM' + bytes(8),
    }


def dib_seeds():
    """Bitmap blocks: a first byte (0: the pixels follow the palette), then the block."""
    seeds = {name.replace('.bmp', '.bin'): b'\0' + data[14:] for name, data in bmp_seeds().items()}

    def info(width, height, bits, compression, colours, size=40):
        return struct.pack('<IiiHHIIiiII', size, width, height, 1, bits, compression, 0, 0, 0, colours, 0)

    pal = bytes((0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0))
    seeds['rle8.bin'] = b'\0' + info(4, 3, 8, 1, 3) + pal + bytes((9, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1))
    seeds['rle4.bin'] = b'\0' + info(5, 2, 4, 2, 3) + pal + bytes((2, 0x12, 0, 3, 0x21, 0x20, 0, 0, 5, 0x02, 0, 1))
    seeds['four_bits.bin'] = b'\0' + info(3, -2, 4, 0, 3) + pal + bytes((0x12, 0, 0, 0, 0x21, 0, 0, 0))
    seeds['fields565.bin'] = (b'\0' + info(2, 2, 16, 3, 0) + struct.pack('<III', 0xF800, 0x7E0, 0x1F) +
                              bytes((0x1F, 0, 0xE0, 0x07, 0, 0xF8, 0xFF, 0xFF)))
    seeds['fields32_v5.bin'] = (b'\0' + info(1, 1, 32, 3, 0, size=124)[:40] +
                                struct.pack('<IIII', 0xFF, 0xFF00, 0xFF0000, 0xFF000000) + bytes(68) +
                                bytes((1, 2, 3, 4)))
    seeds['core24.bin'] = b'\0' + struct.pack('<IHHHH', 12, 2, 1, 1, 24) + bytes((1, 2, 3, 4, 5, 6, 0, 0))
    seeds['core8.bin'] = b'\0' + struct.pack('<IHHHH', 12, 2, 1, 1, 8) + bytes(range(256)) * 3 + bytes(4)
    return seeds


# Small JPEG files made by cjpeg and ImageMagick from a 9 x 7 gradient: baseline, progressive,
# grey with restart markers, CMYK with Adobe's marker.
JPEG_SEEDS = {
    'baseline.jpg': '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2P/wAARCAAHAAkDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDmPtZo+1miivqv7Lwv8pr/AGlif5j/2Q==',
    'progressive.jpg': '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2P/wgARCAAHAAkDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAX/xAAVAQEBAAAAAAAAAAAAAAAAAAACBf/aAAwDAQACEAMQAAABliqv/8QAFRABAQAAAAAAAAAAAAAAAAAAABL/2gAIAQEAAQUCpT//xAAXEQADAQAAAAAAAAAAAAAAAAAAAxRR/9oACAEDAQE/AaWaf//EABcRAAMBAAAAAAAAAAAAAAAAAAADFFH/2gAIAQIBAT8BlVh//8QAFBABAAAAAAAAAAAAAAAAAAAAEP/aAAgBAQAGPwI//8QAFBABAAAAAAAAAAAAAAAAAAAAEP/aAAgBAQABPyE//9oADAMBAAIAAwAAABD3/8QAFBEBAAAAAAAAAAAAAAAAAAAAAP/aAAgBAwEBPxAv/8QAFBEBAAAAAAAAAAAAAAAAAAAAAP/aAAgBAgEBPxAP/8QAFRABAQAAAAAAAAAAAAAAAAAAABH/2gAIAQEAAT8Qtb//2Q==',
    'grey_restart.jpg': '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeXBkeFxlZ2P/wAALCAAHAAkBAREA/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/90ABAAC/9oACAEBAAA/AOY+1mj7Wa//2Q==',
    'cmyk.jpg': '/9j/7gAOQWRvYmUAZAAAAAAC/9sAQwAQCwwODAoQDg0OEhEQExgoGhgWFhgxIyUdKDozPTw5Mzg3QEhcTkBEV0U3OFBtUVdfYmdoZz5NcXlwZHhcZWdj/9sAQwEREhIYFRgvGhovY0I4QmNjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj/8AAFAgABwAJBAEiAAIRAQMRAQQiAP/EABYAAQEBAAAAAAAAAAAAAAAAAAAFBv/EABwQAAEDBQAAAAAAAAAAAAAAAAACFFMDBYGR8P/EABUBAQEAAAAAAAAAAAAAAAAAAAQG/8QAGREAAgMBAAAAAAAAAAAAAAAAAAQBFVKh/9oADgQBAAIRAxEEAAA/AL7CvInQYV5E6AJGya3IapVz01De7zp7Ib3edPZAP//Z',
}


def jpeg_seeds():
    return {name: base64.b64decode(data) for name, data in JPEG_SEEDS.items()}


def base64_seeds():
    return {
        'foobar.txt': base64.b64encode(b'foobar'),
        'padded.txt': base64.b64encode(b'fooba'),
        'binary.txt': base64.b64encode(bytes(range(256))),
        'foreign.txt': b'Zm9v!A==\n\xc3\xa4',
        'short.txt': b'Zg=',
    }


BRUSH_UNIFIED = (
    '<Brush type="unified" name="u" R="12.5" alpha="0.5">'
    '<uUnified uDest="layer" uOrder="below" uEraser="true" uEraseThrough="true" uTriLinear="true" />'
    '<uStroke uEnabled="true" uMerge="normal" uDraw="normal" uInterval="0.1" uStrokeColor="grad" '
    'uStrokeMix="wc" uWcMix="10" uScatterEnabled="true" uTextureEnabled="true" uTextureBrightness="1.5">'
    '<uSizeControl><uInput uType="speed" uPoints="0 0 0.5 0.7 1 1" /></uSizeControl>'
    '<uGrad importFileName="g"><Prop name="n" type="radial" /><Controls><Control pos="0" alpha="1" '
    'interp="flat" colorType="spec" colorR="1" colorG="2" colorB="3" /><Control pos="1" /></Controls></uGrad>'
    '<uScatter uEnabled="true" uTimes="3" /><uColorOfs uCS="HSL" uHue="30" />'
    '<uTexture uEnabled="true" uFile="t.png" uOp="2"><uEffectControl><uInput uType="azimuth" '
    'uPoints="0 1 1 0" /></uEffectControl></uTexture>'
    '<uTips uIndex="random" uDrawCount="2"><uTip uType="bmp" uFile="a.png" uRotAlong="true" />'
    '<uTip uType="path" uPath="M0 0L1 0L1 1Z" uPathRule="nonZero" uColor="spec" uColorSpec="#102030" />'
    '</uTips></uStroke><uStroke uEnabled="true" uDraw="roller" /></Brush>')
BRUSH_PEN = ('<Brush type="bitmap" name="b" R="5" curR="4" minR="0.2" alpha="1" control="2" correction="3" '
             'pressWidth="true" pressTrans="false" file="tip.png" texFile="tex.png" texOp="mul" '
             'drawColor="spec" drawColorFixedR="10" aa="on" option0="1" option2="3" pp="true" '
             'ppFadeInLen="0.25" ppInkFunc="drop" />')


def brush_element_seeds():
    head = '<?xml version="1.0" encoding="UTF-8" ?>\n'
    return {'unified.xml': (head + BRUSH_UNIFIED).encode(), 'bitmap.xml': (head + BRUSH_PEN).encode(),
            'v0.xml': b'\t<Brush type="scatter" option3="2" />'}


def brush_file_seeds():
    head = '<?xml version="1.0" encoding="UTF-8" ?>\n'
    version = packer_entry('_Version_', struct.pack('<i', 1), 0)
    mark = packer_entry('_BrushFormat_', struct.pack('<i', 12345), 0)
    unified = (version + packer_entry('_Property_', (head + BRUSH_UNIFIED).encode(), 0) +
               packer_entry('_ImageFile_', b'tip', 0) + packer_entry('_ImageFile_0_1_', b'path', 0) +
               packer_entry('_TextureFile_', b'tex', 0) + mark)
    bitmap = (version + packer_entry('_Property_', (head + BRUSH_PEN).encode(), 0) +
              packer_entry('_ImageFile_', b'tip', 0) + packer_entry('_TextureFile_', b'tex', 0) + mark)
    script = packer_entry('_Property_', b'<Brush type="program" file="x.lua"/>', 0) + packer_entry(
        '_BrushScript_', b'-- x', 0)
    return {'unified.vlb': unified, 'bitmap.vlb': bitmap, 'script.vlb': script}


def resource_lists_seeds():
    head = '<?xml version="1.0" encoding="UTF-8" ?>\n'
    grad = ('<Gradient importFileName="g.vlg"><Prop name="n" type="radial" /><Controls>'
            '<Control pos="0" colorType="spec" colorR="1" colorG="2" colorB="3" /><Control pos="1" />'
            '</Controls></Gradient>')
    aco = struct.pack('>HH', 1, 3) + struct.pack('>5H', 0, 51400, 25700, 257, 0) + struct.pack(
        '>5H', 8, 5000, 0, 0, 0) + struct.pack('>5H', 1, 1, 2, 3, 0)
    return {
        'brushes.xml': (head + '<Root><Brushes>' + BRUSH_UNIFIED + BRUSH_PEN.replace('/>', 'group="1" />') +
                        '</Brushes><Groups><Group name="a" expand="true" /><Group name="b" /></Groups>'
                        '<Active index="1" scrollPos="7" /><Version ver="1" /></Root>').encode(),
        'sizes.xml': (head + '<Root><Sizes><Size value="12.5" /><Size value="5000" /><Size value="abc" />'
                      '</Sizes></Root>').encode(),
        'grad.xml': (head + '<Root><Gradients>' + grad + grad + '</Gradients></Root>').encode(),
        'one.vlg': (head + '<Root>' + grad + '</Root>').encode(),
        'palette.xml': (head + '<Palette><Color r="200" g="100" b="1" name="x" /><Color r="300" g="-1" />'
                        '</Palette>').encode(),
        'swatches.aco': aco,
        'style.xml': (head + '<Styles><Style width="210" height="297" widthUnit="cm" heightUnit="cm" '
                      'dpi="350" /><Style width="1e3" /></Styles>').encode(),
    }


def project_seeds():
    head = '<?xml version="1.0" encoding="UTF-8" ?>\n'
    root = ('<Project begin="1" dir="0" nombre="true" width="25.7" height="36.4" unitx="1" unity="1" '
            'dpi="350" type="0" nombreFont="F" nombrePos="2" nombreSize="10.5" nombreAdjustX="-3" '
            'nombreAdjustY="4" nombreEdgeEnabled="true" nombreEdgePixel="2">')
    pages = ('<Page filename="001.vlp" spread="false" nombrePos="-1" nombreAdjustX="0" '
             'nombreAdjustY="0" nombreDisabled="false" /><Page filename="" spread="true" />'
             '<Page filename="a\\b.vlp" nombrePos="x" />')
    return {
        'book.vlps': (head + root + pages + '</Project>').encode(),
        'crlf.vlps': (head + root + '<Meta/>' + pages + '</Project>').replace('><', '>\r\n<').encode(),
        'bad_dpi.vlps': (head + '<Project dpi="1e300" begin="-4" width="nan"><Page/></Project>').encode(),
        'empty.vlps': (head + '<Project />').encode(),
    }


def mqo_seeds():
    cube = ('Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nScene {\r\n\tpos 0 0 1500\r\n}\r\n'
            'Material 1 {\r\n\t"m" col(1 1 1 1)\r\n}\r\nObject "cube" {\r\n\tvertex 8 {\r\n')
    for c in ('-1 1 1', '1 1 1', '1 1 -1', '-1 1 -1', '-1 -1 1', '1 -1 1', '1 -1 -1', '-1 -1 -1'):
        cube += '\t\t' + c + '\r\n'
    cube += '\t}\r\n\tface 7 {\r\n'
    for q in ('0 1 2 3', '1 5 6 2', '3 2 6 7', '3 7 4 0', '1 0 4 5', '4 7 6 5'):
        cube += '\t\t4 V(' + q + ') M(0) UV(0 0 1 0 1 1 0 1)\r\n'
    cube += '\t\t3 V(0 1 2)\r\n\t}\r\n}\r\nEof\r\n'
    two = ('Object "a" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 2)\n}\n}\n'
           'Object "b" {\nvertex 3 {\n0 0 1\n1 0 1\n0 1 1\n}\nface 1 {\n3 V(2 1 0)\n}\n}\n')
    return {'cube.mqo': cube.encode(), 'two_objects.mqo': two.encode()}


def obj_seeds():
    quad = ('# quad\r\nmtllib a.mtl\r\no q\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0 1\r\n'
            'vt 0 0\r\nvn 0 0 1\r\ng g\r\nf 1/1/1 2/1/1 3/1/1 4/1/1\r\nf 1//1 2//1 3//1\r\n'
            'f -1 -2 -3\r\nf 1 2 3 4 1\r\n')
    return {'quad.obj': quad.encode(), 'plain.obj': b'v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n'}


def psd_seeds():
    # The layered reader's test files (written from the published layout with struct and zlib),
    # short enough for the fuzzers' input cap.
    import importlib.util
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location(
        'psd_fixture', os.path.join(here, '..', 'tests', 'dizov', 'file', 'psd_fixture.py'))
    fixture = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fixture)
    return {name + '.psd': data for name, data in fixture.cases().items() if len(data) <= 65536}


def color_text_seeds():
    return {'sharp.txt': b'#1a2B3c', 'bare.txt': b'FFFFFF', 'letter.txt': b'x00ff80',
            'wide.txt': '\uff03123456'.encode(), 'short.txt': b'12345'}


SEEDS = {
    'color_text': color_text_seeds,
    'mqo': mqo_seeds,
    'obj': obj_seeds,
    'base64': base64_seeds,
    'config': config_seeds,
    'packer': packer_seeds,
    'zlib': zlib_seeds,
    'tiff': tiff_seeds,
    'png': png_seeds,
    'apng': apng_seeds,
    'bmp': bmp_seeds,
    'clipboard': clipboard_seeds,
    'clip_vector': clip_vector_seeds,
    'vli': vli_seeds,
    'icc_embedded': icc_embedded_seeds,
    'dib': dib_seeds,
    'jpeg': jpeg_seeds,
    'brush_element': brush_element_seeds,
    'brush_file': brush_file_seeds,
    'resource_lists': resource_lists_seeds,
    'project': project_seeds,
    'psd': psd_seeds,
    'psd_layered': psd_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target, make in SEEDS.items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for name, data in make().items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
