"""Plain-Python references for the 3D tests, written from the formulas and the file formats.

  threed_oracle.py matrices         seeded rotations, placements and products, one per line
  threed_oracle.py builders         the primitives' vertices, faces and face normals
  threed_oracle.py obj-read FILE...     the vertices and faces each OBJ file holds, then its
                                        count of normals
  threed_oracle.py obj-write FILE SEED...  writes seeded OBJ meshes (and prints what they hold)
  threed_oracle.py mqo-read FILE...     the vertices and faces each Metasequoia file holds
  threed_oracle.py projection       seeded cameras with points and segments seen by them

Each mesh printed ends with a line "end".

Numbers are printed with repr, which reads back to the same double.
"""
import math
import random
import sys


def ident():
    return [1.0 if i % 5 == 0 else 0.0 for i in range(16)]


def mul(a, b):
    return [sum(a[r * 4 + k] * b[k * 4 + c] for k in range(4)) for r in range(4) for c in range(4)]


def rot_x(a):
    # row vectors: y' = y cos a + z sin a, z' = -y sin a + z cos a
    m = ident()
    m[5], m[6], m[9], m[10] = math.cos(a), -math.sin(a), math.sin(a), math.cos(a)
    return m


def rot_y(a):
    m = ident()
    m[0], m[2], m[8], m[10] = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    return m


def rot_z(a):
    m = ident()
    m[0], m[1], m[4], m[5] = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    return m


def axis_angle(x, y, z, a):
    c, s = math.cos(a), math.sin(a)
    t = 1 - c
    m = ident()
    m[0], m[1], m[2] = t * x * x + c, t * x * y - s * z, t * x * z + s * y
    m[4], m[5], m[6] = t * x * y + s * z, t * y * y + c, t * y * z - s * x
    m[8], m[9], m[10] = t * x * z - s * y, t * y * z + s * x, t * z * z + c
    return m


def move(x, y, z):
    m = ident()
    m[12], m[13], m[14] = x, y, z
    return m


def scale(x, y, z):
    m = [0.0] * 16
    m[0], m[5], m[10], m[15] = x, y, z, 1.0
    return m


def placement(pos, ax, ay, az):
    # The same turn told the other way round: about the object's own z first, then x, then y.
    return mul(mul(mul(axis_angle(0, 0, 1, az), rot_x(ax)), rot_y(ay)), move(*pos))


def transform(m, p):
    x, y, z = p
    return [x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14]]


def out(*parts):
    words = []
    for p in parts:
        if isinstance(p, (list, tuple)):
            words.extend(repr(float(v)) for v in p)
        elif isinstance(p, str):
            words.append(p)
        else:
            words.append(repr(float(p)))
    print(' '.join(words))


def matrices():
    rng = random.Random(112)
    for _ in range(300):
        ax, ay, az = (rng.uniform(-math.pi, math.pi) for _ in range(3))
        pos = [rng.uniform(-500, 500) for _ in range(3)]
        sc = [rng.uniform(0.1, 5) for _ in range(3)]
        p = [rng.uniform(-100, 100) for _ in range(3)]
        out('x', ax, rot_x(ax))
        out('y', ay, rot_y(ay))
        out('z', az, rot_z(az))
        n = math.sqrt(sum(v * v for v in p))
        u = [v / n for v in p]
        out('axis', u, az, axis_angle(u[0], u[1], u[2], az))
        place = placement(pos, ax, ay, az)
        out('rotor', ax, ay, az, pos, place, transform(place, p), p)
        out('rotormul', ax, ay, az, pos, sc, mul(scale(*sc), place))
        a = [rng.uniform(-2, 2) for _ in range(16)]
        b = [rng.uniform(-2, 2) for _ in range(16)]
        out('mul', a, b, mul(a, b))
    for a in (-math.pi, -math.pi / 2, 0.0, math.pi / 2, math.pi):
        out('x', a, rot_x(a))
        out('y', a, rot_y(a))
        out('z', a, rot_z(a))


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n != 0 else list(v)


def face_normal(vs, f):
    p0, p1, p2 = (vs[i] for i in f[:3])
    u = [p1[k] - p0[k] for k in range(3)]
    w = [p2[k] - p1[k] for k in range(3)]
    return unit([u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]])


BOX_QUADS = [(0, 1, 2, 3), (1, 5, 6, 2), (3, 2, 6, 7), (3, 7, 4, 0), (1, 0, 4, 5), (4, 7, 6, 5)]


def box(w, h, d):
    a, b = w / 2, d / 2
    vs = [(-a, h, b), (a, h, b), (a, h, -b), (-a, h, -b), (-a, 0, b), (a, 0, b), (a, 0, -b), (-a, 0, -b)]
    return vs, BOX_QUADS


def plane(w, d, nx, nz):
    vs = [((w / nx) * c - w / 2, 0, (d / nz) * r - d / 2) for r in range(nz + 1) for c in range(nx + 1)]
    at = lambda r, c: r * (nx + 1) + c
    fs = [(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)) for r in range(nz) for c in range(nx)]
    return vs, fs


def roof(w, h, d, ridge):
    a, zr = w / 2, (0.5 - ridge) * d
    vs = [(-a, h, zr), (a, h, zr), (-a, 0, -d / 2), (a, 0, -d / 2), (-a, 0, d / 2), (a, 0, d / 2)]
    return vs, [(0, 1, 3, 2), (2, 3, 5, 4), (1, 0, 4, 5), (0, 2, 4), (1, 5, 3)]


def stairway(w, sh, sd, steps):
    a = w / 2
    vs, fs = [], []
    for k in range(steps):
        y0, y1, z0, z1 = k * sh, (k + 1) * sh, k * sd, (k + 1) * sd
        vs += [(-a, y1, z0), (a, y1, z0), (a, y0, z0), (-a, y0, z0),
               (-a, y1, z1), (a, y1, z1), (a, y1, z0), (-a, y1, z0)]
        fs += [tuple(range(8 * k, 8 * k + 4)), tuple(range(8 * k + 4, 8 * k + 8))]
    return vs, fs


def builders():
    rng = random.Random(7)
    cases = []
    for _ in range(20):
        w, h, d = (rng.uniform(0.5, 400) for _ in range(3))
        cases.append(('box', (w, h, d), box(w, h, d)))
        nx, nz = rng.randint(1, 6), rng.randint(1, 6)
        cases.append(('plane', (w, d, nx, nz), plane(w, d, nx, nz)))
        ridge = rng.uniform(-0.5, 1.5)
        cases.append(('roof', (w, h, d, ridge), roof(w, h, d, ridge)))
        steps = rng.randint(1, 7)
        cases.append(('stairway', (w, h, d, steps), stairway(w, h, d, steps)))
    for kind, args, (vs, fs) in cases:
        out(kind, len(args), list(args), len(vs), [c for v in vs for c in v], len(fs))
        for f in fs:
            out(len(f), list(f), face_normal(vs, f))


def lines_of(path):
    with open(path, 'rb') as f:
        data = f.read()
    data = data.split(b'\0')[0]
    return data.decode('latin-1').split('\n')


def obj_read(path):
    vs, fs, normals = [], [], 0
    for line in lines_of(path):
        words = line.rstrip('\r').split(' ')
        words = [w for w in words if w]
        if not words:
            continue
        if words[0] == 'v':
            vs.append([float(w) for w in words[1:4]])
        elif words[0] == 'vn':
            normals += 1
        elif words[0] == 'f' and len(words) in (4, 5):
            idx = []
            for w in words[1:]:
                i = int(w.split('/')[0]) if w.split('/')[0] else 0
                if i < 0:
                    i = len(vs) + 1 + i
                idx.append(i)
            if all(1 <= i <= len(vs) for i in idx):
                fs.append([i - 1 for i in idx])
    print_mesh(vs, fs)
    print(normals)
    print('end')


def print_mesh(vs, fs):
    out(repr(len(vs)), [c for v in vs for c in v])
    out(repr(len(fs)))
    for f in fs:
        out(repr(len(f)), ' '.join(str(i) for i in f))


def obj_write(path, seed):
    rng = random.Random(seed)
    nv = rng.randint(3, 40)
    vs = [[round(rng.uniform(-1000, 1000), rng.randint(0, 4)) for _ in range(3)] for _ in range(nv)]
    fs = []
    for _ in range(rng.randint(1, 60)):
        n = rng.choice((3, 4))
        fs.append([rng.randrange(nv) for _ in range(n)])
    with open(path, 'wb') as f:
        f.write(b'# written by the test oracle\r\nmtllib none.mtl\r\no seeded\r\n')
        for v in vs:
            f.write(('v %r %r %r\r\n' % tuple(v)).encode())
            f.write(('vt %r %r\r\n' % (v[0], v[1])).encode())
        f.write(b'g group\r\n')
        for k, face in enumerate(fs):
            forms = ('%d', '%d/%d', '%d/%d/%d', '%d//%d')
            words = []
            for i in face:
                form = forms[(k + i) % 4]
                words.append(form % ((i + 1,) * form.count('%d')))
            f.write(('f ' + ' '.join(words) + '\r\n').encode())
    print_mesh(vs, fs)
    print('end')


def mqo_read(path):
    vs, fs = [], []
    in_vertex = in_face = False
    base = 0
    for line in lines_of(path):
        words = [''.join(ch for ch in w if ch not in '\t\r\n') for w in line.split(' ')]
        words = [w for w in words if w]
        if not words:
            continue
        if in_vertex and len(words) == 3:
            vs.append([float(w) for w in words])
        if in_face and len(words) >= 4:
            n = int(words[0])
            if n == 3 or (n == 4 and len(words) >= 5):
                idx = [int(''.join(ch for ch in w if ch.isdigit()) or '0') + base for w in words[1:n + 1]]
                if any(i < 0 or i >= len(vs) for i in idx):
                    print('error')
                    print('end')
                    return
                fs.append(idx)
        if words[0] == 'vertex':
            in_vertex = True
        elif words[0] == 'face':
            in_face = True
        elif words[0] == '}':
            if in_face:
                base = len(vs)
            in_vertex = in_face = False
    # Metasequoia winds the other way round.
    print_mesh(vs, [[f[0], f[3], f[2], f[1]] if len(f) == 4 else f[::-1] for f in fs])
    print('end')


def camera_space(cam, p):
    aim, dist, rx, ry = cam['aim'], cam['distance'], cam['rx'], cam['ry']
    d = transform(mul(rot_x(rx), rot_y(ry)), [0.0, 0.0, 1.0])
    eye = [aim[i] - d[i] * dist for i in range(3)]
    view = mul(move(-eye[0], -eye[1], -eye[2]), mul(rot_y(-ry), rot_x(-rx)))
    return transform(view, p)


def to_screen(cam, v):
    x, y, w, h = cam['rect']
    diag = (w / 10.0) ** 2 + (h / 10.0) ** 2
    k = 10 * math.sqrt(diag) if diag > 0 else diag
    focal = 1.0
    if 0 < cam['angle'] < 180:
        focal = 1 / math.tan(math.radians(cam['angle'] / 2))
    sx = sy = 0.0
    if focal != 0 and v[2] != 0:
        sx, sy = v[0] * focal / v[2], v[1] * focal / v[2]
    r = cam['rz']
    sx, sy = sx * math.cos(r) - sy * math.sin(r), sy * math.cos(r) + sx * math.sin(r)
    return [x + w / 2 + sx * k, y + h / 2 - sy * k]


def near_clip(a, b, n):
    if a[2] < n and b[2] < n:
        return None
    a, b = list(a), list(b)
    if a[2] < n and b[2] != a[2]:
        t = (n - a[2]) / (b[2] - a[2])
        a = [a[i] + (b[i] - a[i]) * t for i in range(2)] + [n]
    elif b[2] < n and b[2] != a[2]:
        t = (n - b[2]) / (a[2] - b[2])
        b = [b[i] + (a[i] - b[i]) * t for i in range(2)] + [n]
    return a, b


def projection():
    # cam aim(3) distance rx ry rz angle rect(4); then pt world(3) camera(3) screen(2) and
    # seg world a(3) b(3), then the clipped camera-space a(3) b(3) unless all is too near
    rng = random.Random(114)
    angles = [30, 45, 60, 90, 110, 130, 0, 180, -20]
    for c in range(60):
        cam = {'aim': [rng.uniform(-300, 300), rng.uniform(0, 200), rng.uniform(-300, 300)],
               'distance': rng.choice([600.0, rng.uniform(20, 2000)]),
               'rx': rng.uniform(-1.5, 1.5), 'ry': rng.uniform(-math.pi, math.pi),
               'rz': rng.choice([0.0, math.pi / 2, rng.uniform(-math.pi, math.pi)]),
               'angle': float(angles[c % len(angles)]),
               'rect': [rng.randint(-50, 50), rng.randint(-50, 50), rng.randint(1, 1920),
                        rng.randint(1, 1080)]}
        out('cam', cam['aim'], cam['distance'], cam['rx'], cam['ry'], cam['rz'], cam['angle'],
            cam['rect'])
        for _ in range(8):
            p = [rng.uniform(-800, 800) for _ in range(3)]
            v = camera_space(cam, p)
            out('pt', p, v, to_screen(cam, v))
        for _ in range(8):
            a = [rng.uniform(-800, 800) for _ in range(3)]
            b = [rng.uniform(-800, 800) for _ in range(3)]
            r = near_clip(camera_space(cam, a), camera_space(cam, b), 2.0)
            out('seg', a, b, *(r if r else []))


def main():
    cmd = sys.argv[1]
    if cmd == 'matrices':
        matrices()
    elif cmd == 'projection':
        projection()
    elif cmd == 'builders':
        builders()
    elif cmd == 'obj-read':
        for path in sys.argv[2:]:
            obj_read(path)
    elif cmd == 'obj-write':
        for path, seed in zip(sys.argv[2::2], sys.argv[3::2]):
            obj_write(path, int(seed))
    elif cmd == 'mqo-read':
        for path in sys.argv[2:]:
            mqo_read(path)
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
