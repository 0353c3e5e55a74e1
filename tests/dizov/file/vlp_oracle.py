# An independent reader of packed documents, written from the file layout alone: checks the
# 20-byte header ("vlipack\0", reserved 0, two little-endian lengths, nothing after the parts),
# parses the description as XML, walks every "PAC " entry of the binary part (sizes, reserved
# bytes, name field, zlib content) and checks that every raster and text layer's entry is there
# (not with --partial: an edited-only save holds the entries of some layers only).
# usage: vlp_oracle.py [--partial] file.vlp
# prints "ok <entries>" and then one line per entry: name storage stored-size unpacked-size
# sha256-of-the-stored-bytes
import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

RASTER = {'64bpp', '32bpp', '8bpp', '1bpp', 'text'}


def main(path, partial):
    data = open(path, 'rb').read()
    assert len(data) >= 20, 'shorter than the header'
    magic, reserved, dlen, blen = struct.unpack_from('<8sIII', data, 0)
    assert magic == b'vlipack\0', magic
    assert reserved == 0, reserved
    assert 20 + dlen + blen == len(data), 'size differs from the header'
    root = ET.fromstring(data[20:20 + dlen])
    assert root.tag == 'Velmio', root.tag
    pos, end = 20 + dlen, len(data)
    entries = []
    names = set()
    while pos < end:
        assert pos + 132 <= end, 'a header past the end'
        magic, entry_size, storage, stored, unpacked = struct.unpack_from('<4sIIII', data, pos)
        assert magic == b'PAC ', magic
        assert entry_size == stored + 132
        assert data[pos + 20:pos + 68] == bytes(48), 'reserved bytes'
        field = data[pos + 68:pos + 132]
        name = field.split(b'\0', 1)[0]
        assert field[len(name):] == bytes(64 - len(name)), 'name field not NUL-filled'
        body = data[pos + 132:pos + 132 + stored]
        assert len(body) == stored, 'entry past the end'
        if storage == 1:
            assert len(zlib.decompress(body)) == unpacked, name
        else:
            assert storage == 0 and unpacked == stored, name
        entries.append((name.decode('utf-8'), storage, stored, unpacked,
                        hashlib.sha256(body).hexdigest()))
        names.add(name.decode('utf-8'))
        pos += 132 + stored
    layers = root.find('Layers')
    for layer in ([] if layers is None or partial else layers.findall('Layer')):
        if layer.get('type', '') in RASTER:
            assert layer.get('bin', '') in names, 'missing entry ' + layer.get('bin', '')
    print('ok', len(entries))
    for e in entries:
        print(*e)


main(sys.argv[-1], sys.argv[1:-1] == ['--partial'])
