#!/usr/bin/env python3
"""PSD files for the layered reader's tests, written from the published layout with struct and
zlib only, so that the files do not come from the code under test.

usage: psd_fixture.py OUTDIR   writes every case below as OUTDIR/<name>.psd
       psd_fixture.py describe FILE DOCW DOCH
                               prints what psd-tools reads of each layer (an oracle we did not
                               write): name, blend key, opacity, clipping, visibility, then the md5
                               of the layer's B, G, R, A bytes placed on a document-sized canvas
"""
import hashlib
import os
import struct
import sys
import zlib


def packbits(row):
    """PackBits of one row: repeats of 2..128, literals of 1..128."""
    out = bytearray()
    i = 0
    n = len(row)
    while i < n:
        j = i
        while j + 1 < n and row[j + 1] == row[i] and j - i < 127:
            j += 1
        if j > i:
            out += bytes([(1 - (j - i + 1)) & 0xFF, row[i]])
            i = j + 1
            continue
        j = i
        while j + 1 < n and row[j + 1] != row[j] and j - i < 127:
            j += 1
        if j + 1 < n and j > i and row[j + 1] == row[j]:
            j -= 1
        out += bytes([j - i]) + bytes(row[i:j + 1])
        i = j + 1
    return bytes(out)


def encode_channel(samples, w, h, comp, bps=1):
    """samples: w*h*bps bytes (16-bit big-endian). Returns the compression code and data."""
    rb = w * bps
    if comp == 0:
        return struct.pack('>H', 0) + samples
    if comp == 1:
        rows = [packbits(samples[y * rb:(y + 1) * rb]) for y in range(h)]
        return struct.pack('>H', 1) + b''.join(struct.pack('>H', len(r)) for r in rows) + b''.join(rows)
    if comp == 2:
        return struct.pack('>H', 2) + zlib.compress(samples)
    # Prediction: each sample stored as its difference from the one before in the row.
    out = bytearray()
    for y in range(h):
        if bps == 1:
            row = samples[y * rb:(y + 1) * rb]
            prev = 0
            for x, v in enumerate(row):
                out.append(v if x == 0 else (v - prev) & 0xFF)
                prev = v
        else:
            prev = 0
            for x in range(w):
                v = struct.unpack_from('>H', samples, y * rb + 2 * x)[0]
                out += struct.pack('>H', v if x == 0 else (v - prev) & 0xFFFF)
                prev = v
    return struct.pack('>H', 3) + zlib.compress(bytes(out))


def resource(rid, data, name=b''):
    block = b'8BIM' + struct.pack('>H', rid) + bytes([len(name)]) + name
    if len(block) % 2:
        block += b'\0'
    block += struct.pack('>I', len(data)) + data
    if len(data) % 2:
        block += b'\0'
    return block


def pascal4(name):
    raw = bytes([len(name)]) + name
    return raw + b'\0' * ((4 - len(raw) % 4) % 4)


def layer_record(layer, bps):
    """The record and its channel data."""
    t, l, b, r = layer.get('rect', (0, 0, 0, 0))
    w, h = r - l, b - t
    chans = []
    for ch in layer.get('channels', []):
        cid, samples = ch[0], ch[1]
        comp = ch[2] if len(ch) > 2 else 0
        if len(ch) > 3:
            data = ch[3]            # stored bytes given as they are
        elif cid == -2:
            mt, ml, mb, mr = layer['mask'][:4]
            data = encode_channel(samples, mr - ml, mb - mt, comp, bps)
        else:
            data = encode_channel(samples, w, h, comp, bps)
        length = layer.get('lengths', {}).get(len(chans), len(data))
        chans.append((cid, data, length))
    rec = struct.pack('>iiiiH', t, l, b, r, len(chans))
    for cid, data, length in chans:
        rec += struct.pack('>hI', cid, length)
    rec += b'8BIM' + layer.get('key', b'norm')
    rec += bytes([layer.get('opacity', 255), layer.get('clip', 0), layer.get('flags', 0x08), 0])
    extra = b''
    mask = layer.get('mask')
    if mask is None:
        extra += struct.pack('>I', 0)
    elif len(mask) > 6:
        extra += struct.pack('>I', len(mask[6])) + mask[6]  # a mask record given as it is
    else:
        mt, ml, mb, mr, default, flags = mask
        extra += struct.pack('>IiiiiBBH', 20, mt, ml, mb, mr, default, flags, 0)
    extra += struct.pack('>I', 0)  # blending ranges
    extra += pascal4(layer.get('name', b''))
    if 'luni' in layer:
        units = layer['luni'].encode('utf-16-be')
        body = struct.pack('>I', len(units) // 2) + units + layer.get('luni_tail', b'')
        extra += b'8BIMluni' + struct.pack('>I', len(body)) + body
    if 'lsct' in layer:
        body = struct.pack('>I', layer['lsct'][0])
        if len(layer['lsct']) > 1:
            body += b'8BIM' + layer['lsct'][1]
        extra += b'8BIMlsct' + struct.pack('>I', len(body)) + body
    extra += layer.get('additional', b'')
    rec += struct.pack('>I', len(extra)) + extra
    return rec, b''.join(data for _, data, _ in chans)


def layer_info(layers, bps, count=None):
    records, pixels = b'', b''
    for layer in layers:
        r, p = layer_record(layer, bps)
        records += r
        pixels += p
    body = struct.pack('>h', len(layers) if count is None else count) + records + pixels
    if len(body) % 2:
        body += b'\0'
    return body


def psd(w, h, mode=3, depth=8, nchan=None, resources=b'', palette=b'', layers=None, lr16=False,
        merged=None, merged_comp=0, signature=b'8BPS', version=1, layer_section=None, tail=b'', row_tail=b'',
        merged_streams='per'):
    bps = 2 if depth == 16 else 1
    if merged is None:
        merged = []
    if nchan is None:
        nchan = max(len(merged), 1)
    out = signature + struct.pack('>H6xHIIHH', version, nchan, h, w, depth, mode)
    out += struct.pack('>I', len(palette)) + palette
    out += struct.pack('>I', len(resources)) + resources
    if layer_section is not None:
        out += layer_section
    elif layers is None:
        out += struct.pack('>I', 0)
    elif lr16:
        info = layer_info(layers, bps)
        body = struct.pack('>I', 0) + struct.pack('>I', 0) + b'8BIMLr16' + struct.pack('>I', len(info)) + info
        out += struct.pack('>I', len(body)) + body
    else:
        info = layer_info(layers, bps)
        body = struct.pack('>I', len(info)) + info + struct.pack('>I', 0)
        out += struct.pack('>I', len(body)) + body
    row = (w + 7) // 8 if depth == 1 else w * bps
    out += struct.pack('>H', merged_comp)
    if merged_comp == 1:
        rows = [packbits(plane[y * row:(y + 1) * row]) + row_tail for plane in merged for y in range(h)]
        out += b''.join(struct.pack('>H', len(r)) for r in rows) + b''.join(rows)
    elif merged_comp in (2, 3) and merged_streams == 'one':
        # One deflate stream for every channel: the planes follow each other as one tall image.
        out += encode_channel(b''.join(merged), w, h * len(merged), merged_comp, bps)[2:]
    elif merged_comp in (2, 3):
        out += b''.join(encode_channel(plane, w, h, merged_comp, bps)[2:] for plane in merged)
    else:
        out += b''.join(merged)
    return out + tail


def ramp(w, h, seed, bps=1):
    if bps == 2:
        return b''.join(struct.pack('>H', (x * 4099 + y * 257 + seed * 977) & 0xFFFF)
                        for y in range(h) for x in range(w))
    return bytes((x * 7 + y * 13 + seed * 31) & 0xFF for y in range(h) for x in range(w))


def rgb_layer(rect, seed, comp=0, alpha=True, **kw):
    t, l, b, r = rect
    w, h = r - l, b - t
    chans = [(-1, ramp(w, h, seed + 3), comp)] if alpha else []
    chans += [(c, ramp(w, h, seed + c), comp) for c in range(3)]
    layer = {'rect': rect, 'channels': chans}
    layer.update(kw)
    return layer


def resolution(h_dpi, v_dpi):
    return resource(1005, struct.pack('>IHHIHH', h_dpi << 16, 1, 2, v_dpi << 16, 1, 2))


def cases():
    c = {}
    plane = ramp(40, 30, 0)
    # Resources and header.
    c['res'] = psd(40, 30, resources=resolution(72, 96) + resource(1024, struct.pack('>H', 0)) +
                   resource(1032, struct.pack('>IIII', 1, 576, 576, 2) + struct.pack('>iB', 3200, 0) +
                                struct.pack('>iB', 336, 1)),
                   layers=[rgb_layer((0, 0, 30, 40), 1), rgb_layer((0, 0, 30, 40), 2)], merged=[plane] * 3)
    c['res_zero_dpi'] = psd(40, 30, resources=resolution(0, 0), merged=[plane] * 3)
    c['version2'] = psd(40, 30, version=2, merged=[plane] * 3)
    c['badsig'] = psd(40, 30, signature=b'8BPX', merged=[plane] * 3)
    c['lab'] = psd(40, 30, mode=9, merged=[plane] * 3)
    c['cmyk16'] = psd(40, 30, mode=4, depth=16, nchan=4, merged=[ramp(40, 30, 0, 2)] * 4)
    c['grey16'] = psd(40, 30, mode=1, depth=16, nchan=1, merged=[ramp(40, 30, 0, 2)])
    c['bitmap1'] = psd(40, 30, mode=0, depth=1, nchan=1, merged=[bytes(5 * 30)])
    # Flattened files.
    c['flat_rgb5'] = psd(40, 30, nchan=5, merged=[ramp(40, 30, k) for k in range(5)])
    c['flat_rgb_rle'] = psd(40, 30, merged=[ramp(40, 30, k) for k in range(3)], merged_comp=1)
    # Rows ending in a no-op (-128), as ImageMagick writes them: counted, decoding to nothing.
    c['flat_rgb_rle_noop'] = psd(40, 30, merged=[ramp(40, 30, k) for k in range(3)], merged_comp=1, row_tail=b'\x80')
    c['layers_rle_noop'] = psd(40, 30, layers=[rgb_layer((0, 0, 30, 40), 0, comp=1)],
                               merged=[bytes(1200)] * 3, merged_comp=1, row_tail=b'\x80')
    c['flat_grey'] = psd(40, 30, mode=1, nchan=1, merged=[plane], merged_comp=1)
    bits = bytes(((x * 37 + y) & 0xFF) for y in range(30) for x in range(5))
    # A bitmap-mode file is read at 8 bits a channel only, its rows packed eight pixels a byte.
    c['flat_bitmap'] = psd(40, 30, mode=0, depth=8, nchan=1, merged=[bits])
    pal = bytes(range(256)) + bytes(255 - i for i in range(256)) + bytes((i * 3) & 0xFF for i in range(256))
    c['flat_indexed'] = psd(40, 30, mode=2, nchan=1, palette=pal, merged=[plane])
    c['flat_cmyk'] = psd(40, 30, mode=4, nchan=4, merged=[ramp(40, 30, k) for k in range(4)])
    c['flat_rgb16_rle'] = psd(40, 30, depth=16, merged=[ramp(40, 30, k, 2) for k in range(3)], merged_comp=1)
    # Layer records: blend keys, flags, opacity, clipping, names.
    keys = [b'norm', b'pass', b'mul ', b'lddg', b'fsub', b'fdiv', b'over', b'scrn', b'lite', b'dark', b'diff',
            b'smud', b'div ', b'idiv', b'lbrn', b'sLit', b'hLit', b'hue ', b'sat ', b'colr', b'lum ', b'hMix',
            b'lLit', b'xxxx']
    c['keys'] = psd(20, 10, layers=[rgb_layer((0, 0, 10, 20), k, key=key) for k, key in enumerate(keys)],
                    merged=[bytes(200)] * 3)
    c['props'] = psd(20, 10, layers=[
        rgb_layer((0, 0, 10, 20), 1, flags=0x0A, opacity=128, clip=1, name=b'hidden'),
        rgb_layer((0, 0, 10, 20), 2, flags=0x09, name=b'\x83\x65\x83\x58\x83\x67'),  # CP932 "テスト"
        rgb_layer((0, 0, 10, 20), 3, name=b'pascal', luni='\u00e9t\u00e9 \U0001F58C', luni_tail=b'\0\0\0\0'),
        rgb_layer((0, 0, 10, 20), 4, name=b'', luni='L' * 300),
    ], merged=[bytes(200)] * 3)
    # Folders: end, A, B, folder, C; and end, end, A, F1, B, F2 (F1 closed, F2 pass-through).
    c['folders'] = psd(20, 10, layers=[
        rgb_layer((0, 0, 0, 0), 0, name=b'end', lsct=(3,)),
        rgb_layer((0, 0, 10, 20), 1, name=b'A'), rgb_layer((0, 0, 10, 20), 2, name=b'B'),
        rgb_layer((0, 0, 0, 0), 0, name=b'F', lsct=(1,)),
        rgb_layer((0, 0, 10, 20), 3, name=b'C')], merged=[bytes(200)] * 3)
    c['nested'] = psd(20, 10, layers=[
        rgb_layer((0, 0, 0, 0), 0, name=b'end', lsct=(3,)), rgb_layer((0, 0, 0, 0), 0, name=b'end', lsct=(3,)),
        rgb_layer((0, 0, 10, 20), 1, name=b'A'), rgb_layer((0, 0, 0, 0), 0, name=b'F1', lsct=(2,)),
        rgb_layer((0, 0, 10, 20), 2, name=b'B'), rgb_layer((0, 0, 0, 0), 0, name=b'F2', lsct=(1, b'pass'))],
        merged=[bytes(200)] * 3)
    # Pixels: compressions, offsets, grey and CMYK layers, masks.
    c['comp'] = psd(40, 30, layers=[rgb_layer((0, 0, 30, 40), k, comp=k) for k in range(4)] +
                    [rgb_layer((-10, -5, 20, 30), 9, comp=1), rgb_layer((3, 7, 30, 40), 11, alpha=False)],
                    merged=[bytes(1200)] * 3, merged_comp=1)
    g = ramp(20, 10, 5)
    c['grey_layers'] = psd(20, 10, mode=1, nchan=1, layers=[
        {'rect': (0, 0, 10, 20), 'channels': [(0, g)]},
        {'rect': (0, 0, 10, 20), 'channels': [(-1, ramp(20, 10, 6)), (0, g)]},
        {'rect': (0, 0, 10, 20), 'channels': [(-1, ramp(20, 10, 6)), (0, g), (-2, bytes([0, 255] * 8))],
         'mask': (2, 2, 6, 6, 255, 0)}], merged=[bytes(200)])
    inks = [ramp(20, 10, k) for k in range(5)]
    c['cmyk_layers'] = psd(20, 10, mode=4, nchan=4, layers=[
        {'rect': (0, 0, 10, 20), 'channels': [(-1, inks[4]), (0, inks[0]), (1, inks[1]), (2, inks[2]), (3, inks[3])]},
        {'rect': (0, 0, 10, 20), 'channels': [(0, inks[0]), (1, inks[1]), (2, inks[2]), (3, inks[3])]},
        {'rect': (0, 0, 1, 2), 'channels': [(-1, b'\xff\xff'), (0, b'\xff\x00'), (1, b'\xff\xff'), (2, b'\xff\xff'),
                                            (3, b'\xff\xff')]}],
        merged=[bytes(200)] * 4)
    m = bytes((x * 32 + y * 8) & 0xFF for y in range(4) for x in range(8))

    def masked(seed, mask, alpha=True, comp=0):
        layer = rgb_layer((0, 0, 10, 20), seed, alpha=alpha, mask=mask)
        layer['channels'].append((-2, m, comp))
        return layer
    c['masks'] = psd(20, 10, layers=[
        masked(1, (2, 3, 6, 11, 0, 0)), masked(2, (2, 3, 6, 11, 255, 1), comp=1),
        masked(3, (-2, -3, 2, 5, 255, 2)), masked(4, (2, 3, 6, 11, 0, 3)),
        masked(5, (2, 3, 6, 11, 255, 0), alpha=False)], merged=[bytes(200)] * 3)
    # 16-bit layers in "Lr16": raw, PackBits and deflate with prediction.
    c['lr16'] = psd(20, 10, depth=16, layers=[
        {'rect': (0, 0, 10, 20), 'channels': [(k - 1, ramp(20, 10, k, 2), comp) for k in range(4)]}
        for comp in (0, 1, 3)] + [
        {'rect': (1, 2, 9, 18), 'channels': [(k - 1, ramp(16, 8, k, 2), 2) for k in range(4)] +
         [(-2, ramp(4, 2, 7, 2), 0)], 'mask': (0, 0, 2, 4, 0, 0)}],
        lr16=True, merged=[ramp(20, 10, k, 2) for k in range(3)])
    # 16-bit files whose merged image is deflated as one stream for all channels or one stream a
    # channel, with and without prediction, layered (raw and PackBits layer channels) and flat.
    merged16 = [ramp(20, 10, k, 2) for k in range(3)]
    layers16 = [{'rect': (0, 0, 10, 20), 'channels': [(k - 1, ramp(20, 10, k + 4 * comp, 2), comp) for k in range(4)]}
                for comp in (0, 1)]
    for comp in (2, 3):
        for streams in ('one', 'per'):
            c['lr16_zip%d_%s' % (comp, streams)] = psd(20, 10, depth=16, layers=layers16, lr16=True, merged=merged16,
                                                       merged_comp=comp, merged_streams=streams)
            c['flat16_zip%d_%s' % (comp, streams)] = psd(20, 10, depth=16, merged=merged16, merged_comp=comp,
                                                         merged_streams=streams)
    # A complete 16-bit layered file whose merged image is no deflate stream at all.
    merged_at = len(psd(20, 10, depth=16, layers=layers16, lr16=True))
    good = c['lr16_zip2_one']
    c['lr16_zip2_bad'] = good[:merged_at] + b'\xff' * (len(good) - merged_at)
    # 16-bit layered files with a PackBits merged image: whole; whole with the later half of each
    # channel's rows empty, which the skip's walk cannot size though its counts end the file; and
    # cut where the merged data's own sizes show it: in the row-count table, or in the rows it
    # counts. Named by the bytes of merged data kept after the compression code.
    rle16 = psd(20, 10, depth=16, layers=layers16, lr16=True, merged=merged16, merged_comp=1)
    c['lr16_rle'] = rle16
    c['lr16_rle_half_rows'] = psd(20, 10, depth=16, layers=layers16, lr16=True, merged=[m[:200] for m in merged16],
                                  merged_comp=1)
    table = 3 * 10 * 2
    for keep in (0, 1, table // 2, table - 1, table, table + 100, len(rle16) - merged_at - 1):
        c['lr16_rle_cut%d' % keep] = rle16[:merged_at + keep]
    # A blank 16-bit merged image deflates about 1000 to 1: cut, the bytes left cannot hold its
    # samples even at deflate's densest, though the stream need not yet have met the end.
    blank = [bytes(256 * 256 * 2)] * 3
    blank_at = len(psd(256, 256, depth=16, layers=layers16, lr16=True))
    for comp, streams in ((2, 'one'), (3, 'per')):
        whole = psd(256, 256, depth=16, layers=layers16, lr16=True, merged=blank, merged_comp=comp,
                    merged_streams=streams)
        name = 'lr16_blank_zip%d_%s' % (comp, streams)
        c[name] = whole
        size = len(whole) - blank_at
        last = len(encode_channel(blank[0], 256, 256, comp, 2)) - 2
        # Nothing, a few bytes, the middle, and a third into the last channel's stream.
        for keep in (0, 5, size // 2, size - last + last // 3):
            c['%s_cut%d' % (name, keep)] = whole[:blank_at + keep]
    # One stream a channel: two ramps that fill the file enough for all samples at deflate's
    # densest, then a blank channel cut 20 bytes into its stream. Only the last channel's own
    # bound shows the cut: its samples cannot fit into what is left of the file.
    ramps = [ramp(128, 128, 0, 2), ramp(128, 128, 1, 2), bytes(128 * 128 * 2)]
    whole = psd(128, 128, depth=16, layers=layers16, lr16=True, merged=ramps, merged_comp=2, merged_streams='per')
    c['lr16_ramps_zip2_per'] = whole
    last = len(encode_channel(ramps[2], 128, 128, 2, 2)) - 2
    c['lr16_ramps_zip2_per_cut_last20'] = whole[:len(whole) - last + 20]
    c['flat8_zip2_one'] = psd(20, 10, merged=[ramp(20, 10, k) for k in range(3)], merged_comp=2, merged_streams='one')
    # Records the pixel pass must get past: none of its channels, a real user mask (-3) of its own
    # 2 x 3 rectangle (6 samples, not the layer's 200), a spot channel, then a plain layer whose
    # pixels must still be right.
    c['skips'] = psd(20, 10, layers=[
        {'rect': (0, 0, 10, 20), 'channels': [], 'name': b'empty'},
        dict(rgb_layer((0, 0, 10, 20), 1), name=b'real',
             channels=rgb_layer((0, 0, 10, 20), 1)['channels'] + [(-3, ramp(2, 3, 1)), (5, ramp(20, 10, 8))],
             mask=(0, 0, 0, 0, 0, 0, struct.pack('>iiiiBB', 0, 0, 0, 0, 255, 0) + bytes(18))),
        dict(rgb_layer((0, 0, 10, 20), 2), name=b'after')], merged=[bytes(200)] * 3)
    c['many'] = psd(4, 2, layers=[{'rect': (0, 0, 0, 0), 'channels': [], 'name': b'n%d' % k} for k in range(1100)],
                    merged=[bytes(8)] * 3)
    # CMYK layers and a merged image with the ghostscript CMYK profile embedded (icc-profiles-free
    # and libgs-common install it); left out where it is missing.
    icc = '/usr/share/color/icc/ghostscript/ps_cmyk.icc'
    if os.path.exists(icc):
        profile = open(icc, 'rb').read()
        c['cmyk_profile'] = psd(20, 10, mode=4, nchan=4, resources=resource(1039, profile), layers=[
            {'rect': (0, 0, 10, 20), 'channels': [(-1, inks[4]), (0, inks[0]), (1, inks[1]), (2, inks[2]),
                                                  (3, inks[3])]}], merged=[bytes(200)] * 4)
        c['cmyk_profile_flat'] = psd(20, 10, mode=4, nchan=4, resources=resource(1039, profile),
                                     merged=[ramp(20, 10, k) for k in range(4)], merged_comp=1)
    # Malformed files: each must be refused cleanly or read as far as it is sound.
    tiny = [bytes(8)] * 3
    c['bad_size0'] = psd(0, 30, merged=tiny)
    c['bad_size_big'] = psd(40000, 30, merged=tiny)
    c['bad_palette_long'] = psd(40, 30, mode=2, nchan=1, palette=pal + bytes(range(232)), merged=[plane])
    past = b'8BIM' + struct.pack('>HBxI', 1005, 0, 1000) + struct.pack('>IHHIHH', 72 << 16, 1, 2, 72 << 16, 1, 2)
    c['bad_res_past_end'] = psd(40, 30, resources=past, merged=[plane] * 3)
    c['bad_res_short'] = psd(40, 30, resources=resource(1005, struct.pack('>IHH', 72 << 16, 1, 2)),
                             merged=[plane] * 3)
    c['bad_guide_count'] = psd(40, 30, resources=resource(1032, struct.pack('>IIII', 1, 576, 576, 0x7FFFFFFF) +
                                                         struct.pack('>iB', 320, 1)), merged=[plane] * 3)
    c['big_dpi'] = psd(40, 30, resources=resource(1005, struct.pack('>IHHIHH', 0xFFFF0000, 1, 2, 0xFFFF0000, 1, 2)),
                       merged=[plane] * 3)
    c['bad_additional'] = psd(20, 10, layers=[
        rgb_layer((0, 0, 10, 20), 1, name=b'first', additional=b'8BIMlsct' + struct.pack('>I', 4000) + bytes(8)),
        rgb_layer((0, 0, 10, 20), 2, name=b'second', additional=b'8BIMx'),
        rgb_layer((0, 0, 10, 20), 3, name=b'third',
                  additional=b'8BIMluni' + struct.pack('>II', 8, 1000000) + 'ab'.encode('utf-16-be'))],
        merged=[bytes(200)] * 3)
    c['bad_rects'] = psd(20, 10, layers=[
        {'rect': (10, 0, 0, 20), 'channels': [(0, b'', 0, b'\0\0')], 'name': b'negative'},
        {'rect': (-2 ** 31, -2 ** 31, 2 ** 31 - 1, 2 ** 31 - 1), 'name': b'huge',
         'channels': [(k, b'', 0, b'\0\0') for k in range(3)]},
        rgb_layer((0, 0, 10, 20), 1, name=b'after')], merged=[bytes(200)] * 3)
    lying = rgb_layer((0, 0, 10, 20), 1, name=b'lying')
    lying['lengths'] = {1: 0xFFFFFFF0}
    c['bad_channel_length'] = psd(20, 10, layers=[rgb_layer((0, 0, 10, 20), 2, name=b'before'), lying],
                                  merged=[bytes(200)] * 3)
    zipped = rgb_layer((0, 0, 10, 20), 1, name=b'damaged')
    zipped['channels'][1] = (0, b'', 0, b'\0\2' + b'garbage' * 4)
    c['bad_zip'] = psd(20, 10, layers=[zipped, rgb_layer((0, 0, 10, 20), 2, name=b'after')], merged=[bytes(200)] * 3)
    c['bad_mask_size'] = psd(20, 10, layers=[
        rgb_layer((0, 0, 10, 20), 1, name=b'masked', mask=(0, 0, 0, 0, 0, 0, bytes(4000)))], merged=[bytes(200)] * 3)
    counted = layer_info([rgb_layer((0, 0, 10, 20), 1, name=b'only')], 1, count=30000)
    c['bad_layer_count'] = psd(20, 10, layer_section=struct.pack('>II', len(counted) + 8, len(counted)) + counted +
                               struct.pack('>I', 0), merged=[bytes(200)] * 3)
    c['bad_section_past_end'] = psd(20, 10, layer_section=struct.pack('>I', 0x7FFFFFFF), merged=[bytes(200)] * 3)
    c['flat_missing'] = psd(40, 30, nchan=4, merged=[ramp(40, 30, k) for k in range(3)])
    c['flat_cmyk3'] = psd(40, 30, mode=4, nchan=3, merged=[ramp(40, 30, k) for k in range(3)])
    return c


def main():
    if sys.argv[1] == 'describe':
        return describe(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in cases().items():
        with open(os.path.join(out, name + '.psd'), 'wb') as f:
            f.write(data)
    return 0


def describe(path, dw, dh):
    from psd_tools import PSDImage
    from PIL import Image
    doc = PSDImage.open(path)
    for layer in doc.descendants():
        if layer.is_group():
            continue
        canvas = Image.new('RGBA', (dw, dh), (0, 0, 0, 0))
        pic = layer.topil()
        if pic is not None:
            pic = pic.convert('RGBA')
            canvas.paste(pic, (layer.left, layer.top))
        # Colour under full transparency is not kept.
        canvas = Image.composite(canvas, Image.new('RGBA', (dw, dh)), canvas.getchannel('A').point(
            lambda v: 255 if v else 0))
        r, g, b, a = canvas.split()
        bgra = Image.merge('RGBA', (b, g, r, a)).tobytes()
        rec = layer._record
        print('%s|%s|%d|%d|%d|%s' % (layer.name, rec.blend_mode.value.decode('latin-1'), rec.opacity,
                                     rec.clipping.value, 1 if layer.visible else 0, hashlib.md5(bgra).hexdigest()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
