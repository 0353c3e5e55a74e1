"""An independent reader and writer of "PAC " containers, written from the header layout alone.

Header (132 bytes, little-endian): magic "PAC ", entrySize (132 + storedSize), storage (0 raw,
1 zlib stream), storedSize, unpackedSize, 48 reserved zero bytes, 64-byte NUL-padded name.

  packer_oracle.py read CONTAINER OFFSET OUTDIR
      Checks every header, writes entry i's content to OUTDIR/i and prints one line per entry:
      "i<TAB>name<TAB>storage<TAB>storedSize<TAB>unpackedSize<TAB>dataOffset".
  packer_oracle.py write CONTAINER LIST
      LIST holds one line per entry: "name<TAB>storage<TAB>level<TAB>content file".
      Compressed entries use zlib.compress at the given level.
"""
import os
import struct
import sys
import zlib

HEADER = struct.Struct("<4sIIII48s64s")
assert HEADER.size == 132


def fail(msg):
    sys.stderr.write("packer_oracle: " + msg + "\n")
    sys.exit(2)


def read(path, offset, outdir):
    data = open(path, "rb").read()
    pos = offset
    index = 0
    while pos + HEADER.size <= len(data):
        magic, entry, storage, stored, unpacked, reserved, name = HEADER.unpack_from(data, pos)
        if magic != b"PAC ":
            break
        if entry != HEADER.size + stored:
            fail("entry %d: entrySize %d != 132 + %d" % (index, entry, stored))
        if reserved != bytes(48):
            fail("entry %d: reserved bytes not zero" % index)
        end = name.find(b"\0")
        if end < 0 or name[end:] != bytes(64 - end):
            fail("entry %d: name field not NUL-padded" % index)
        start = pos + HEADER.size
        if start + stored > len(data):
            fail("entry %d: data runs past the end of the file" % index)
        body = data[start:start + stored]
        if storage == 0:
            if unpacked != stored:
                fail("entry %d: raw entry with unpackedSize %d != storedSize %d"
                     % (index, unpacked, stored))
            content = body
        elif storage == 1:
            d = zlib.decompressobj()
            content = d.decompress(body)
            if not d.eof or d.unused_data:
                fail("entry %d: zlib stream does not end exactly at storedSize" % index)
            if len(content) != unpacked:
                fail("entry %d: inflated %d bytes, header says %d" % (index, len(content), unpacked))
        else:
            fail("entry %d: unknown storage %d" % (index, storage))
        with open(os.path.join(outdir, str(index)), "wb") as f:
            f.write(content)
        print("%d\t%s\t%d\t%d\t%d\t%d" % (index, name[:end].decode("latin-1"), storage, stored,
                                          unpacked, start))
        pos = start + stored
        index += 1


def write(path, listing):
    with open(path, "wb") as out:
        for line in open(listing, encoding="utf-8"):
            line = line.rstrip("\n")
            if not line:
                continue
            name, storage, level, src = line.split("\t")
            storage = int(storage)
            content = open(src, "rb").read()
            body = zlib.compress(content, int(level)) if storage == 1 else content
            raw_name = name.encode("latin-1")
            assert len(raw_name) < 64
            out.write(HEADER.pack(b"PAC ", HEADER.size + len(body), storage, len(body),
                                  len(content), bytes(48), raw_name.ljust(64, b"\0")))
            out.write(body)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "read":
        read(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        fail("usage: read CONTAINER OFFSET OUTDIR | write CONTAINER LIST")
