# Reads a PSD file with programs we did not write and prints what they see, one fact a line, for
# psd_save_test.cpp to compare with the document it exported:
#   records F      psd-tools: header, resource ids, every layer record field, channel lengths
#   pixels F       md5 of RGBA bytes: psd-tools' merged image and each record's pixels (psd-tools
#                  and ImageMagick take a merged image with transparency as matted with white,
#                  so the merged images are compared on opaque documents)
#   pillow F       md5 of Pillow's merged image, and the name and box of each layer it lists
#   magick F N     ImageMagick: identify's layer lines, md5 of 'F[i]' for i < N as RGBA
#   cmyk F         Pillow's mode and md5 of each of its four planes
#   tree F         psd-tools' layer tree, top first: a line per layer or group, indented by depth
import hashlib
import subprocess
import sys


def md5(data):
    return hashlib.md5(data).hexdigest()


def records(path):
    from psd_tools.psd import PSD
    from psd_tools.constants import Tag
    with open(path, 'rb') as f:
        psd = PSD.read(f)
    h = psd.header
    print('header', h.channels, h.height, h.width, h.depth, int(h.color_mode))
    print('resources', ' '.join(str(int(k)) for k in psd.image_resources.keys()))
    info = psd.layer_and_mask_information.layer_info
    records = info.layer_records if info is not None else []
    print('count', len(records))
    for r in records:
        luni = r.tagged_blocks.get_data(Tag.UNICODE_LAYER_NAME) if r.tagged_blocks else None
        if luni is not None:
            # psd-tools decodes each UTF-16 unit alone; join the surrogate pairs again.
            luni = luni.encode('utf-16-be', 'surrogatepass').decode('utf-16-be')
        lsct = r.tagged_blocks.get_data(Tag.SECTION_DIVIDER_SETTING) if r.tagged_blocks else None
        kind = int(lsct.kind) if lsct is not None else 0
        flags = r.flags
        bits = (1 if flags.transparency_protected else 0) | (0 if flags.visible else 2) | \
            (8 if flags.photoshop_v5_later else 0)
        chans = ','.join('%d:%d' % (int(c.id), c.length) for c in r.channel_info)
        mask = '-'
        if r.mask_data is not None:
            m = r.mask_data
            mf = (1 if m.flags.pos_relative_to_layer else 0) | (2 if m.flags.mask_disabled else 0)
            mask = '%d,%d,%d,%d,%d,%d' % (m.top, m.left, m.bottom, m.right, m.background_color, mf)
        key = r.blend_mode.value.decode('latin-1')
        print('layer|%s|%s|%d|%d|%d|%d,%d,%d,%d|%s|%s|%d' % (
            luni if luni is not None else '', key, r.opacity, int(r.clipping), bits,
            r.top, r.left, r.bottom, r.right, chans, mask, kind))
        print('pascal', r.name.encode('macroman').hex() if isinstance(r.name, str) else r.name.hex())


def pixels(path):
    from psd_tools import PSDImage
    psd = PSDImage.open(path)
    print('merged', md5(psd.topil().convert('RGBA').tobytes()))
    for layer in psd.descendants():
        if layer.is_group():
            continue
        im = layer.topil()
        print('layer', layer.name, layer.bbox, md5(im.convert('RGBA').tobytes()) if im is not None else '-')


def pillow(path):
    from PIL import Image
    im = Image.open(path)
    print('mode', im.mode, im.size)
    print('merged', md5(im.convert('RGBA').tobytes()))
    layers = list(getattr(im, 'layers', []) or [])
    # Its layer pixels are not compared: this Pillow takes the offsets of layer channels as
    # counted from the start of the layer information, not of the file.
    for entry in layers:
        name, box = entry[0], entry[2]
        print('layer', name.decode('latin-1') if isinstance(name, bytes) else name, box)


def magick(path, n):
    out = subprocess.run(['identify', '-format', '%s %X %Y %w %h %[compose] %l\\n', path],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        print('identify', line)
    for i in range(n):
        data = subprocess.run(['convert', '%s[%d]' % (path, i), '-depth', '8', 'rgba:-'],
                              check=True, capture_output=True).stdout
        print('image', i, md5(data))


def tree(path):
    from psd_tools import PSDImage

    def walk(group, depth):
        for layer in reversed(list(group)):
            name = layer.name.encode('utf-16-be', 'surrogatepass').decode('utf-16-be')
            print('%s%s %s' % ('  ' * depth, 'group' if layer.is_group() else 'layer', name))
            if layer.is_group():
                walk(layer, depth + 1)
    walk(PSDImage.open(path), 0)


def cmyk(path):
    from PIL import Image
    im = Image.open(path)
    print('mode', im.mode, im.size)
    for band in im.split():
        print('plane', md5(band.tobytes()))


if __name__ == '__main__':
    sys.stdout.reconfigure(encoding='utf-8')
    what, path = sys.argv[1], sys.argv[2]
    if what == 'records':
        records(path)
    elif what == 'pixels':
        pixels(path)
    elif what == 'pillow':
        pillow(path)
    elif what == 'magick':
        magick(path, int(sys.argv[3]))
    elif what == 'cmyk':
        cmyk(path)
    elif what == 'tree':
        tree(path)
