#!/usr/bin/env python3
"""Checks that the test files of one test executable, and the source files of each library folder
built in batches (VELMIO_UNITY_FOLDERS), can share a unity batch.

A unity batch compiles several test files as one translation unit, so a name that two files each
keep to themselves (an anonymous-namespace or static helper, a fixture, a using-declaration, an
alias, a macro left defined) meets its twin there. As a redefinition that breaks the build; as an
overload or a macro it can silently change which helper a call reaches. CMake picks the batches by
position in the folder, so adding one file moves every later file to another batch: the rule
checked here is therefore the stable one, that such names are unique in the folder.

It reads the code with a small tokenizer (no compiler, a second or two for the whole tree): names
declared at namespace scope in each test file and in the test headers it includes, macros still
defined at a file's end, and the GoogleTest suites it instantiates. Files listed in
VELMIO_TEST_UNITY_ALONE (cmake/velmio.cmake) compile alone and are not checked.

In a library folder only file-local names count: helpers in anonymous namespaces or declared
static, types, constants, aliases and macros. Functions of the library itself may be overloaded
across its files, and so may helpers whose numbers of parameters differ, since no call can reach
the wrong one of those; aliases that disagree fail the compile.

Usage: unity_names.py [REPO_ROOT]. Exit status 1 and one line per clash, naming both files.
"""

import os
import re
import sys
from collections import defaultdict

# --- tokens -----------------------------------------------------------------------------------

# Each match starts with the whitespace before its token, which halves the matches to walk.
_TOKEN = re.compile(r"""\s*(?:
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<str>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<num>\.?\d(?:'?[0-9A-Za-z_.]|[eEpP][+-])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<op>::|->|\S))
""", re.VERBOSE | re.DOTALL)

_DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(\w+)(.*)$")


def _logical_lines(text):
    """Yields (line number, logical line, lines joined) with backslash continuations joined."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        start, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + " " + lines[i]
        yield start, line, i + 2 - start
        i += 1


class Source:
    """One file: its code tokens with line numbers, its directives, the identifiers it uses."""

    def __init__(self, path, text):
        self.path = path
        self.defines = {}      # macro name -> line, for macros still defined at the file's end
        self.early_define = None  # (macro, line) of a #define above an #include
        self.includes = []     # quoted include names
        self.identifiers = set()
        self.unqualified = set()  # identifiers used without a qualifier or member access
        code = []
        in_block_comment = False
        for number, line, joined in _logical_lines(text):
            m = None if in_block_comment else _DIRECTIVE.match(line)
            if m:
                word, rest = m.group(1), m.group(2)
                if word == "define":
                    name = re.match(r"\s*(\w+)", rest)
                    if name:
                        self.defines[name.group(1)] = number
                elif word == "undef":
                    name = re.match(r"\s*(\w+)", rest)
                    if name:
                        self.defines.pop(name.group(1), None)
                elif word == "include":
                    if self.defines and self.early_define is None:
                        self.early_define = min(self.defines.items(), key=lambda d: d[1])
                    inc = re.match(r'\s*"([^"]+)"', rest)
                    if inc:
                        self.includes.append(inc.group(1))
                self.identifiers.update(re.findall(r"[A-Za-z_]\w*", rest))
                code.extend([""] * joined)  # keeps the line count
            else:
                code.append(line)
                code.extend([""] * (joined - 1))
                # A directive inside a block comment is no directive: track the comment roughly.
                stripped = re.sub(r'"(?:\\.|[^"\\])*"|//.*', "", line)
                opens, closes = stripped.rfind("/*"), stripped.rfind("*/")
                if opens > closes:
                    in_block_comment = True
                elif closes > opens:
                    in_block_comment = False
        self.tokens = []  # (text, line)
        joined = "\n".join(code)
        line, pos = 1, 0
        tokens, identifiers, unqualified = self.tokens, self.identifiers, self.unqualified
        previous = None
        for m in _TOKEN.finditer(joined):
            kind = m.lastgroup
            if kind is None:
                break  # whitespace at the end
            start = m.start(kind)
            line += joined.count("\n", pos, start)
            pos = start
            if kind == "comment":
                continue
            value = m.group(kind)
            if kind == "id":
                identifiers.add(value)
                if previous not in ("::", ".", "->"):
                    unqualified.add(value)
            tokens.append((value, line))
            previous = value


# --- declarations at namespace scope ----------------------------------------------------------

_KEYWORDS = {
    "alignas", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "class", "const",
    "consteval", "constexpr", "constinit", "double", "enum", "extern", "float", "inline", "int",
    "long", "mutable", "noexcept", "short", "signed", "static", "struct", "thread_local",
    "typename", "union", "unsigned", "void", "volatile", "wchar_t", "final", "override",
}
_CLASS_KEYS = {"struct", "class", "union", "enum"}
# Overloads of these are chosen by their argument types, which differ by design.
_OVERLOADED = {"PrintTo", "operator"}
_INSTANTIATE = {"INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TYPED_TEST_SUITE_P",
                "INSTANTIATE_TEST_CASE_P", "TYPED_TEST_SUITE", "TYPED_TEST_CASE",
                "REGISTER_TYPED_TEST_SUITE_P", "TYPED_TEST_SUITE_P"}
_TESTS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P"}


class Group:
    """A bracketed group of tokens, kept whole inside a statement."""

    def __init__(self, open_, inner, line):
        self.open, self.inner, self.line = open_, inner, line

    def __eq__(self, other):
        return isinstance(other, Group) and self.open == other.open and self.inner == other.inner

    def text(self):
        close = {"(": ")", "[": "]", "{": "}"}[self.open]
        return self.open + " ".join(_text(t) for t in self.inner) + close


def _text(tok):
    return tok.text() if isinstance(tok, Group) else tok[0]


def _signature(stmt, keep=0):
    """The text of a using-declaration or an alias with its qualifiers cut to the last `keep`
    ones, so that the same declaration written inside and outside a namespace compares equal."""
    words, out = [_text(t) for t in stmt], []
    for k, w in enumerate(words):
        out.append(w)
        if w == "::":
            # Drops the qualifier before this '::' unless it is among the last `keep` of the name.
            run = 0
            for later in words[k + 1:]:
                if later == "::":
                    run += 1
                elif not re.match(r"\w", later):
                    break
            if run >= keep:
                out.pop()
                if out and re.match(r"\w", out[-1]):
                    out.pop()
    return " ".join(out)


def _is_id(tok):
    return not isinstance(tok, Group) and re.match(r"[A-Za-z_]", tok[0]) is not None


def _val(tok):
    return None if isinstance(tok, Group) else tok[0]


def _template_commas(tokens):
    """Commas inside template brackets of a parameter list, which separate no parameters."""
    depth = commas = 0
    for tok in tokens:
        v = _val(tok)
        if v == "<":
            depth += 1
        elif v == ">" and depth > 0:
            depth -= 1
        elif v == "," and depth > 0:
            commas += 1
    return commas


class Declarations:
    """Walks one file's tokens and records what it declares at namespace scope.

    names: list of (name, line, signature); the signature is None for a definition and the text
    of the declaration for using-declarations and aliases, which may repeat identically."""

    def __init__(self, source):
        self.names = []
        self.toks = source.tokens
        self.i = 0
        self.namespace = []  # the named namespaces around; anonymous ones add nothing
        self.anonymous = 0  # depth of anonymous namespaces around
        self.directives = {}  # namespace named by a using-directive -> line
        # (name, line) of functions defined with external linkage: in a library folder two
        # files may define overloads of a function their header declares.
        self.external = set()
        self.arity = {}  # (name, line) of a function -> its number of parameters
        self._scope()

    def _add(self, name, line, signature=None):
        if name and name not in _KEYWORDS and name not in _OVERLOADED:
            self.names.append(("::".join(self.namespace + [name]), line, signature))

    def _group(self):
        """At an opening bracket: returns the group up to its matching close."""
        open_, line = self.toks[self.i]
        close = {"(": ")", "[": "]", "{": "}"}[open_]
        self.i += 1
        inner = []
        while self.i < len(self.toks):
            value = self.toks[self.i][0]
            if value == close:
                self.i += 1
                break
            if value in ("(", "[", "{"):
                inner.append(self._group())
            else:
                inner.append(self.toks[self.i])
                self.i += 1
        return Group(open_, inner, line)

    def _scope(self):
        stmt = []
        while self.i < len(self.toks):
            value = self.toks[self.i][0]
            if value == "}":
                self.i += 1
                return
            if value == ";":
                self.i += 1
                self._statement(stmt)
                stmt = []
            elif value == "{":
                if self._opens_scope(stmt):
                    named = [_val(t) for t in stmt if _is_id(t) and _val(t) not in (
                        "namespace", "inline", "extern")]
                    anonymous = not named and _val(stmt[0]) != "extern"
                    self.namespace += named
                    self.anonymous += anonymous
                    self.i += 1
                    self._scope()
                    self.anonymous -= anonymous
                    del self.namespace[len(self.namespace) - len(named):]
                    stmt = []
                    continue
                body = self._group()
                kind = self._body_kind(stmt)
                if kind == "class":
                    self._class(stmt, body)
                    stmt = [("__class_done__", body.line)]
                elif kind == "function":
                    self._function(stmt)
                    stmt = []
                else:
                    stmt.append(body)
            elif value in ("(", "["):
                stmt.append(self._group())
                # A macro call that needs no semicolon, such as a table of DEFINE(...) lines.
                following = self.toks[self.i][0] if self.i < len(self.toks) else ";"
                if len(stmt) == 2 and _is_id(stmt[0]) and re.match(r"^[A-Z][A-Z0-9_]*$", stmt[0][0]) \
                        and following not in ("{", ";", ":", "(", ",", "=", "->", "const", "noexcept"):
                    self._statement(stmt)
                    stmt = []
            else:
                stmt.append(self.toks[self.i])
                self.i += 1
        if stmt:
            self._statement(stmt)

    @staticmethod
    def _opens_scope(stmt):
        words = [_val(t) for t in stmt]
        if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
            return True
        return len(words) == 2 and words[0] == "extern" and (words[1] or "").startswith('"')

    @staticmethod
    def _strip_template(stmt):
        """Drops a leading template header; returns (rest, explicit specialisation?)."""
        if not stmt or _val(stmt[0]) != "template":
            return stmt, False
        if len(stmt) > 1 and _val(stmt[1]) == "<":
            depth, k = 0, 1
            while k < len(stmt):
                v = _val(stmt[k])
                depth += (v == "<") - (v == ">")
                k += 1
                if depth == 0:
                    break
            return stmt[k:], k == 3
        return stmt[1:], True  # an explicit instantiation

    @staticmethod
    def _top_level(stmt):
        """The statement's tokens outside template angle brackets, up to a top-level '='."""
        depth, out = 0, []
        for tok in stmt:
            v = _val(tok)
            if v == "=" and depth == 0:
                break
            if v == "<":
                depth += 1
            elif v == ">" and depth > 0:
                depth -= 1
            elif depth == 0:
                out.append(tok)
        return out

    def _body_kind(self, stmt):
        rest, _ = self._strip_template(stmt)
        if any(_val(t) == "=" for t in rest):
            return "initializer"
        top = self._top_level(rest)
        if any(_val(t) in _CLASS_KEYS for t in top) and not any(
                isinstance(t, Group) and t.open == "(" for t in top[:self._class_key(top)]):
            return "class"
        if any(isinstance(t, Group) and t.open == "(" for t in top):
            return "function"
        return "initializer"

    @staticmethod
    def _class_key(top):
        for k, t in enumerate(top):
            if _val(t) in _CLASS_KEYS:
                return k
        return len(top)

    def _class(self, stmt, body):
        rest, specialisation = self._strip_template(stmt)
        if specialisation:
            return
        k = next(k for k, t in enumerate(rest) if _val(t) in _CLASS_KEYS)
        is_enum = _val(rest[k]) == "enum"
        k += 1
        scoped = False
        if is_enum and k < len(rest) and _val(rest[k]) in ("class", "struct"):
            scoped, k = True, k + 1
        while k < len(rest) and (isinstance(rest[k], Group) or _val(rest[k]) == "alignas"):
            k += 1
        name = rest[k] if k < len(rest) and _is_id(rest[k]) else None
        follows = _val(rest[k + 1]) if name is not None and k + 1 < len(rest) else None
        if name is not None and follows not in ("<", "::"):
            self._add(name[0], name[1])
        if is_enum and not scoped:
            expect = True
            for tok in body.inner:
                if expect and _is_id(tok):
                    self._add(tok[0], tok[1])
                expect = _val(tok) == ","

    def _function(self, stmt):
        rest, specialisation = self._strip_template(stmt)
        if len(rest) >= 2 and _is_id(rest[0]) and isinstance(rest[1], Group) and len(rest) == 2:
            self._macro(rest[0], rest[1])  # TEST(Suite, Name) { ... }
            return
        if specialisation:
            return
        depth = 0
        for k, tok in enumerate(rest):
            v = _val(tok)
            if v == "<":
                depth += 1
            elif v == ">" and depth > 0:
                depth -= 1
            elif depth == 0 and isinstance(tok, Group) and tok.open == "(" and k > 0:
                name = rest[k - 1]
                qualified = k > 1 and _val(rest[k - 2]) in ("::", "~")
                if _is_id(name) and not qualified and not any(
                        _val(t) == "operator" for t in rest[:k]):
                    self._add(name[0], name[1])
                    params = [_val(t) for t in tok.inner]
                    self.arity[("::".join(self.namespace + [name[0]]), name[1])] = (
                        0 if params in ([], ["void"]) else 1 + sum(
                            v == "," for v in params if v is not None) - _template_commas(tok.inner))
                    if not self.anonymous and not any(_val(t) == "static" for t in rest[:k]):
                        self.external.add(("::".join(self.namespace + [name[0]]), name[1]))
                return

    def _macro(self, name, args):
        words = [_val(t) for t in args.inner if _val(t) not in (None, ",")]
        if name[0] in _TESTS and len(words) >= 2:
            self._add("TEST %s.%s" % (words[0], words[1]), name[1])
        elif name[0] in _INSTANTIATE and len(words) >= 2:
            self._add("%s %s" % (name[0], " ".join(words[:2])), name[1])

    def _statement(self, stmt):
        if not stmt or _val(stmt[0]) == "__class_done__":
            return
        first = _val(stmt[0])
        line = stmt[0][1] if not isinstance(stmt[0], Group) else stmt[0].line
        if first == "namespace" and len(stmt) > 2 and _val(stmt[2]) == "=":
            self._add(_val(stmt[1]), line, _signature(stmt[1:]))  # a namespace alias
            return
        if first == "using":
            if len(stmt) > 1 and _val(stmt[1]) == "namespace":
                self.directives.setdefault(_val(stmt[-1]), line)
                return
            if len(stmt) > 2 and _val(stmt[2]) == "=":
                target = "".join(_text(t) for t in stmt[3:]).split("::")
                if len(target) > 1 and target[-1] == _val(stmt[1]):
                    self._add(target[-1], line, "refers to " + "::".join(target[-2:]))
                else:
                    self._add(_val(stmt[1]), line, _signature(stmt))
            else:
                words = [_text(t) for t in stmt[1:] if _val(t) != "typename"]
                parts = "".join(words).split("::")
                self._add(parts[-1], line, "refers to " + "::".join(parts[-2:]))
            return
        if first == "typedef":
            signature = _signature(stmt)
            last = stmt[-1]
            if isinstance(last, Group) and len(stmt) >= 2 and isinstance(stmt[-2], Group):
                ids = [t for t in stmt[-2].inner if _is_id(t)]  # typedef R (*Name)(...)
                if ids:
                    self._add(ids[-1][0], line, signature)
            elif _is_id(last):
                self._add(last[0], line, signature)
            return
        if first in ("extern", "static_assert", "friend"):
            return
        if len(stmt) >= 2 and _is_id(stmt[0]) and isinstance(stmt[1], Group) and len(stmt) == 2:
            self._macro(stmt[0], stmt[1])
            return
        rest, specialisation = self._strip_template(stmt)
        if specialisation or not rest:
            return
        top = self._top_level(rest)
        if any(_val(t) in _CLASS_KEYS for t in top) and len(top) <= 3:
            return  # a forward declaration
        if any(isinstance(t, Group) and t.open == "(" for t in top) and not any(
                _val(t) == "=" for t in rest):
            return  # a function declaration
        # Variables: the last name before each declarator's initializer (not a static member's
        # definition). Commas split declarators outside template brackets and groups.
        declarators, current, depth, in_init = [], [], 0, False
        for tok in rest:
            v = _val(tok)
            if v == "," and depth == 0:
                declarators.append(current)
                current, in_init = [], False
                continue
            if v == "=" and depth == 0:
                in_init = True
            if not in_init:
                if v == "<":
                    depth += 1
                elif v == ">" and depth > 0:
                    depth -= 1
                current.append(tok)
        declarators.append(current)
        for declarator in declarators:
            declarator = [t for t in declarator if not isinstance(t, Group)]
            if declarator and _is_id(declarator[-1]) and not (
                    len(declarator) > 1 and _val(declarator[-2]) in ("::", "~")):
                self._add(declarator[-1][0], declarator[-1][1])


# --- the folder check -------------------------------------------------------------------------

class Origin:
    """A test file or a test header, with what it declares."""

    def __init__(self, path, rel):
        with open(path, encoding="utf-8", errors="replace") as f:
            self.source = Source(path, f.read())
        self.rel = rel
        declarations = Declarations(self.source)
        self.names, self.directives = declarations.names, declarations.directives
        self.external, self.arity = declarations.external, declarations.arity
        self.headers = []  # origins of the test headers it includes, directly or not


def _alone_list(root):
    """The files that compile alone, from cmake/velmio.cmake."""
    path = os.path.join(root, "cmake", "velmio.cmake")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"#[^\n]*", "", text)
    m = re.search(r"set\(VELMIO_TEST_UNITY_ALONE\b(.*?)\)", text, re.DOTALL)
    return set(m.group(1).split()) if m else set()


def _test_folders(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.findall(r"^\s*velmio_tests\(\s*([\w/]+)", f.read(), re.MULTILINE)


def _library_folders(root):
    """The library folders built in unity batches (VELMIO_UNITY_FOLDERS, top CMakeLists.txt)."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    m = re.search(r"set\(VELMIO_UNITY_FOLDERS\b(.*?)\)", text, re.DOTALL)
    return m.group(1).split() if m else []


def _cpp_files(directory, folder):
    """The .cpp files of a folder, sorted; the program's folder also holds its rooms' files (one
    target and one test executable span app/frame, app/document, ...), as relative paths."""
    names = [f for f in os.listdir(directory) if f.endswith(".cpp")]
    if folder == "app":
        for room, _, inner in os.walk(directory):
            if room != directory:
                rel = os.path.relpath(room, directory)
                names += [os.path.join(rel, f) for f in inner if f.endswith(".cpp")]
    return sorted(names)


def _library_files(directory, folder):
    """The source files of a library folder that join its batches: not the program's main(),
    not a file with kernels for other instruction sets (cmake/velmio.cmake keeps those alone)."""
    files = []
    for name in _cpp_files(directory, folder):
        if not name.endswith(".cpp") or (folder == "app" and name == "main.cpp"):
            continue
        with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as f:
            if "__attribute__((target(" in f.read():
                continue
        files.append(name)
    return files


class Checker:
    def __init__(self, root):
        self.root = root
        self.origins = {}
        self._header_words = None

    def header_words(self):
        """Every identifier in the library headers (kelm/, dizov/, platform/, app/)."""
        if self._header_words is None:
            self._header_words = set()
            for top in ("kelm", "dizov", "platform", "app"):
                for directory, _, names in os.walk(os.path.join(self.root, top)):
                    for name in names:
                        if name.endswith(".h"):
                            with open(os.path.join(directory, name), encoding="utf-8",
                                      errors="replace") as f:
                                self._header_words.update(re.findall(r"\w+", f.read()))
        return self._header_words

    def origin(self, path):
        path = os.path.normpath(path)
        if path not in self.origins:
            rel = os.path.relpath(path, self.root)
            origin = self.origins[path] = Origin(path, rel)
            seen = set()
            for name in origin.source.includes:
                for base in (os.path.dirname(path), self.root):
                    inc = os.path.normpath(os.path.join(base, name))
                    tests = os.path.join(self.root, "tests") + os.sep
                    if inc.startswith(tests) and os.path.isfile(inc):
                        for h in [self.origin(inc)] + self.origin(inc).headers:
                            if h.rel not in seen:
                                seen.add(h.rel)
                                origin.headers.append(h)
                        break
        return self.origins[path]

    def folder(self, folder, alone, library=False):
        """Clash messages for one test folder, or for one library folder's source files."""
        if library:
            directory = os.path.join(self.root, folder)
            files = _library_files(directory, folder)
        else:
            directory = os.path.join(self.root, "tests", folder)
            files = _cpp_files(directory, folder)
        units = [self.origin(os.path.join(directory, f)) for f in files
                 if library or "%s/%s" % (folder, f) not in alone]
        # Every origin in the folder's batches, and which units see it without a batch.
        origins, sees = {}, defaultdict(set)
        for unit in units:
            origins[unit.rel] = unit
            sees[unit.rel].add(unit.rel)
            for h in unit.headers:
                origins[h.rel] = h
                sees[h.rel].add(unit.rel)
        messages, reported_macros = [], set()
        # What each header declares in a namespace of its own, by that namespace's last name: a
        # using-directive brings it into the file that names it, as if declared there.
        by_namespace, aliases = defaultdict(list), {}
        for origin in origins.values():
            if origin.rel.endswith(".h"):
                for name, line, signature in origin.names:
                    parts = name.split("::")
                    if len(parts) > 1:
                        referent = "%s::%s" % (parts[-2], parts[-1])
                        by_namespace[parts[-2]].append((name, parts[-1], referent))
                        if signature:
                            aliases[referent] = signature
        by_name = defaultdict(list)
        for origin in origins.values():
            for name, line, signature in origin.names:
                by_name[name.split("::")[-1]].append((origin, line, signature, name))
            for namespace, line in origin.directives.items():
                for qualified, name, referent in by_namespace.get(namespace, ()):
                    if name in origin.source.unqualified:  # only what the file uses
                        by_name[name].append((origin, line, "refers to " + referent, qualified))

        def meaning(signature):
            # Follows a helper's aliases to what they stand for.
            seen = set()
            while signature and signature.startswith("refers to ") and signature not in seen:
                seen.add(signature)
                signature = aliases.get(signature[len("refers to "):], signature)
            return signature

        def alone_together(a, b):
            # A header and a file that includes it meet in that file alone already.
            return bool(sees[a.rel] & sees[b.rel])

        def helper(origin, signature, qualified):
            # A header's name in a namespace of its own meets the others only where a file
            # brings it in, which is compared there.
            return origin.rel.endswith(".h") and "::" in qualified and not (
                signature or "").startswith("refers to ")

        for name, places in sorted(by_name.items()):
            reported = set()
            for x in range(len(places)):
                for y in range(x + 1, len(places)):
                    (a, la, sa, qa), (b, lb, sb, qb) = places[x], places[y]
                    if a is b or (a.rel, b.rel) in reported or alone_together(a, b):
                        continue
                    if helper(a, sa, qa) or helper(b, sb, qb):
                        continue
                    if library:
                        if qa != qb:
                            continue  # in different named namespaces
                        if (qa, la) in a.external and (qb, lb) in b.external:
                            continue  # overloads of a function the library's header declares
                        if sa is not None and sb is not None:
                            continue  # aliases: one of another type fails the compile
                        arity = a.arity.get((qa, la)), b.arity.get((qb, lb))
                        if None not in arity and arity[0] != arity[1]:
                            continue  # overloads no call can confuse
                    if sa is not None and meaning(sa) == meaning(sb):
                        continue  # the same using-declaration or alias, repeated
                    reported.add((a.rel, b.rel))
                    if a.rel > b.rel:
                        a, la, b, lb = b, lb, a, la
                    messages.append("%s:%d and %s:%d both declare '%s' at namespace scope"
                                    % (a.rel, la, b.rel, lb, name))
        # A macro set above an #include changes that header only where the batch has not read it.
        for unit in units:
            if unit.source.early_define:
                macro, line = unit.source.early_define
                if library and macro.startswith("VELMIO_") and macro not in self.header_words():
                    continue  # a macro of this file's own, which no header reads
                messages.append("%s:%d defines '%s' above an #include, which a batch may have read "
                                "already: the file must compile alone" % (unit.rel, line, macro))
        # A macro still defined at a file's end reaches every later file of its batch.
        for origin in origins.values():
            for macro, line in sorted(origin.source.defines.items()):
                for other in origins.values():
                    pair = tuple(sorted((origin.rel, other.rel))) + (macro,)
                    if other is origin or pair in reported_macros or alone_together(origin, other):
                        continue
                    if macro in other.source.identifiers:
                        reported_macros.add(pair)
                        messages.append("%s:%d leaves macro '%s' defined, and %s uses that name"
                                        % (origin.rel, line, macro, other.rel))
        return messages


def check(root, folders=None, alone=None, libraries=None):
    root = os.path.abspath(root)
    checker = Checker(root)
    alone = _alone_list(root) if alone is None else alone
    messages = []
    for folder in folders if folders is not None else _test_folders(root):
        messages += checker.folder(folder, alone)
    for folder in libraries if libraries is not None else _library_folders(root):
        messages += checker.folder(folder, alone, library=True)
    return messages


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    messages = check(root)
    for m in messages:
        print("unity clash: " + m, file=sys.stderr)
    if messages:
        print("%d clash(es): give one of the two a name unique in its folder, or list the test "
              "file in VELMIO_TEST_UNITY_ALONE (cmake/velmio.cmake) with the reason"
              % len(messages), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
