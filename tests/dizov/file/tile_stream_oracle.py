# An independent reader of packer containers holding tile streams, written from the file
# layout alone: walks every "PAC " entry, parses each raw entry named in the dump as a tile
# stream and compares every decompressed tile with the raw tiles the test dumped.
# usage: tile_stream_oracle.py container dump
# dump: repeated [name length u32][name][tile count u32][raw bytes per tile u32]
#       then per tile [x u32][y u32][raw bytes]
import struct
import sys
import zlib

import snappy


def entries(path):
    data = open(path, 'rb').read()
    pos = 0
    out = {}
    while pos + 132 <= len(data):
        magic, entry_size, storage, stored, unpacked = struct.unpack_from('<4sIIII', data, pos)
        if magic != b'PAC ':
            break
        name = data[pos + 68:pos + 132].split(b'\0', 1)[0].decode('utf-8')
        assert entry_size == stored + 132, name
        body = data[pos + 132:pos + 132 + stored]
        assert len(body) == stored, name
        if storage == 1:
            body = zlib.decompress(body)
            assert len(body) == unpacked, name
        else:
            assert storage == 0 and unpacked == stored, name
        out.setdefault(name, body)
        pos += 132 + stored
    assert pos == len(data), 'trailing bytes after the last entry'
    return out


def tiles(stream, raw_size):
    n, = struct.unpack_from('<I', stream, 0)
    if n == 0:
        assert len(stream) == 4
        return {}
    size, = struct.unpack_from('<I', stream, 4)
    assert size == 128
    pos = 8
    out = {}
    for _ in range(n):
        assert pos % 4 == 0
        x, y, method, length = struct.unpack_from('<IIII', stream, pos)
        body = stream[pos + 16:pos + 16 + length]
        assert len(body) == length
        raw = zlib.decompress(body) if method == 0 else snappy.uncompress(body)
        assert method in (0, 1)
        assert len(raw) == raw_size, (len(raw), raw_size)
        assert (x, y) not in out
        out[(x, y)] = raw
        pos += 16 + length
        pad = (4 - pos % 4) % 4
        assert stream[pos:pos + pad] == b'\0' * pad
        pos += pad
    assert pos == len(stream), 'bytes after the last record'
    return out


def main():
    found = entries(sys.argv[1])
    dump = open(sys.argv[2], 'rb').read()
    pos = 0
    checked = 0
    while pos < len(dump):
        nl, = struct.unpack_from('<I', dump, pos)
        name = dump[pos + 4:pos + 4 + nl].decode('utf-8')
        pos += 4 + nl
        count, raw_size = struct.unpack_from('<II', dump, pos)
        pos += 8
        expected = {}
        for _ in range(count):
            x, y = struct.unpack_from('<II', dump, pos)
            expected[(x, y)] = dump[pos + 8:pos + 8 + raw_size]
            pos += 8 + raw_size
        got = tiles(found[name], raw_size)
        assert got.keys() == expected.keys(), name
        for key in expected:
            assert got[key] == expected[key], (name, key)
        checked += len(expected)
    print('ok', checked)


main()
