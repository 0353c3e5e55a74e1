#!/usr/bin/env python3
"""Tests of unity_names.py on small folders of test files written for each case."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_names  # noqa: E402


def make_tree(root, files, alone=()):
    """Writes a repository with one test folder, tests/x, holding `files` (name -> text)."""
    os.makedirs(os.path.join(root, "tests", "x"))
    os.makedirs(os.path.join(root, "cmake"))
    with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
        f.write("velmio_tests(x lib_x)\n")
    with open(os.path.join(root, "cmake", "velmio.cmake"), "w") as f:
        f.write("set(VELMIO_TEST_UNITY_ALONE\n%s)\n" % "".join(
            "    x/%s  # a reason\n" % a for a in alone))
    for name, text in files.items():
        with open(os.path.join(root, "tests", "x", name), "w") as f:
            f.write(textwrap.dedent(text))


def make_library(root, files):
    """Writes a repository whose unity list holds one library folder, lib/x, with `files`."""
    os.makedirs(os.path.join(root, "lib", "x"))
    os.makedirs(os.path.join(root, "cmake"))
    with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
        f.write("set(VELMIO_UNITY_FOLDERS lib/x)  # lib/y is not batched\n")
    with open(os.path.join(root, "cmake", "velmio.cmake"), "w") as f:
        f.write("set(VELMIO_TEST_UNITY_ALONE)\n")
    for name, text in files.items():
        with open(os.path.join(root, "lib", "x", name), "w") as f:
            f.write(textwrap.dedent(text))


class UnityNamesTest(unittest.TestCase):
    def check_table(self, cases, clashes):
        for what, files, expected in cases:
            with self.subTest(what):
                messages = clashes(files)
                self.assertEqual(len(messages), len(expected), messages)
                for text in expected:
                    self.assertTrue(any(text in m for m in messages), (text, messages))

    def clashes(self, files, alone=()):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files, alone)
            return unity_names.check(root)

    def test_cases(self):
        # (what, files, substrings of the expected messages; none for a clean folder)
        helper = "namespace {\nint Twice(int v) { return 2 * v; }\n}\n"
        header = textwrap.dedent("""\
            #pragma once
            namespace kelm::grid_test {
            struct Grid { int w; };
            using Bytes = int;
            }
            """)
        cases = [
            ("the same anonymous-namespace helper in two files",
             {"a_test.cpp": helper, "b_test.cpp": helper},
             ["tests/x/a_test.cpp:2 and tests/x/b_test.cpp:2 both declare 'Twice'"]),
            ("distinct helpers", {"a_test.cpp": helper,
                                  "b_test.cpp": helper.replace("Twice", "Thrice")}, []),
            ("a fixture class and a static constant of the same name",
             {"a_test.cpp": "class Doc : public ::testing::Test {\n int n;\n};\n",
              "b_test.cpp": "static const int Doc = 3;\n"}, ["'Doc'"]),
            ("the second of several declarators",
             {"a_test.cpp": "namespace kelm {\nconstexpr int kA = 1, kB = 2;\n}\n",
              "b_test.cpp": "namespace {\nconstexpr int kB = 5;\n}\n"}, ["'kB'"]),
            ("an enumerator of an unscoped enum",
             {"a_test.cpp": "enum Side { kLeft, kRight };\n",
              "b_test.cpp": "const char* kRight = \"r\";\n"}, ["'kRight'"]),
            ("names inside functions and classes are not at namespace scope",
             {"a_test.cpp": "void F() { int kW = 1; }\nstruct A { int kW; void G(); };\n",
              "b_test.cpp": "void A::G() {}\nnamespace { int kW = 2; }\n"}, []),
            ("the same using-declaration and the same alias, repeated",
             {"a_test.cpp": "using kelm::grid_test::Grid;\nusing Px = kelm::TBpp32;\n",
              "b_test.cpp": "using grid_test::Grid;\nusing Px = TBpp32;\n"}, []),
            ("aliases of one name to different types",
             {"a_test.cpp": "using Px = kelm::TBpp32;\n", "b_test.cpp": "using Px = TBpp8;\n"},
             ["'Px'"]),
            ("a using-directive brings a helper's name that another file defines",
             {"grid.h": header,
              "a_test.cpp": '#include "grid.h"\nusing namespace kelm::grid_test;\nGrid g;\n',
              "b_test.cpp": "namespace {\nstruct Grid {};\n}\n"},
             ["tests/x/a_test.cpp:2 and tests/x/b_test.cpp:2 both declare 'Grid'"]),
            ("a using-directive whose name the file does not use",
             {"grid.h": header,
              "a_test.cpp": '#include "grid.h"\nusing namespace kelm::grid_test;\nBytes b;\n',
              "b_test.cpp": "namespace {\nstruct Grid {};\n}\n"}, []),
            ("a helper's alias and another file's alias of the same type",
             {"grid.h": header,
              "a_test.cpp": '#include "grid.h"\nusing namespace grid_test;\nBytes b;\n',
              "b_test.cpp": "using Bytes = int;\n"}, []),
            ("a header's name and a file that does not include it",
             {"grid.h": "#pragma once\ninline int Twice(int v) { return v + v; }\n",
              "a_test.cpp": '#include "grid.h"\n', "b_test.cpp": helper},
             ["tests/x/b_test.cpp:2 and tests/x/grid.h:2 both declare 'Twice'"]),
            ("a header and the file that includes it meet alone already",
             {"grid.h": "#pragma once\ninline int Twice(double v) { return v + v; }\n",
              "a_test.cpp": '#include "grid.h"\n' + helper}, []),
            ("a macro left defined and used by another file",
             {"a_test.cpp": "#define EXPECT_PX(a) EXPECT_EQ(a, 1)\n",
              "b_test.cpp": "void EXPECT_PX() {}\n"},
             ["tests/x/a_test.cpp:1 leaves macro 'EXPECT_PX' defined, and tests/x/b_test.cpp"]),
            ("a macro undefined at the end of its file",
             {"a_test.cpp": "#define ROW(n) n,\nint r[] = {ROW(1) ROW(2)};\n#undef ROW\n",
              "b_test.cpp": "#define ROW(n) n;\n#undef ROW\n"}, []),
            ("a macro above an #include",
             {"a_test.cpp": '#define WITH_HOOKS 1\n#include "kelm/base/str.h"\n'},
             ["tests/x/a_test.cpp:1 defines 'WITH_HOOKS' above an #include"]),
            ("a table of macro calls without semicolons before a template",
             {"a_test.cpp": "#define DRIVE(n) void Drive##n() {}\nDRIVE(8)\nDRIVE(16)\n#undef DRIVE\n"
                            "template <class I>\nvoid ExpectSame() {}\n",
              "b_test.cpp": "template <class I>\nvoid ExpectSame() {}\n"}, ["'ExpectSame'"]),
            ("the same test twice, and one suite instantiated twice",
             {"a_test.cpp": "TEST(Grid, Fills) {}\nINSTANTIATE_TEST_SUITE_P(All, Rows, V);\n",
              "b_test.cpp": "TEST(Grid, Fills) {}\nINSTANTIATE_TEST_SUITE_P(All, Rows, W);\n"},
             ["'TEST Grid.Fills'", "'INSTANTIATE_TEST_SUITE_P All Rows'"]),
            ("comments, strings and raw strings hold no declarations",
             {"a_test.cpp": "// int Twice(int v) { }\nconst char* s = \"int Twice(int) {}\";\n"
                            "const char* r = R\"(namespace { int Twice(int) {} })\";\n",
              "b_test.cpp": helper}, []),
        ]
        self.check_table(cases, self.clashes)

    def test_library_cases(self):
        # (what, files of lib/x, substrings of the expected messages; none for a clean folder)
        static = "namespace kelm {\nstatic int Twice(int v) { return 2 * v; }\n}\n"
        anonymous = "namespace kelm {\nnamespace {\nint Twice(int v) { return 2 * v; }\n}\n}\n"
        cases = [
            ("static and anonymous-namespace helpers of one name and arity",
             {"a.cpp": static, "b.cpp": anonymous},
             ["lib/x/a.cpp:2 and lib/x/b.cpp:3 both declare 'Twice'"]),
            ("the same file-local constant and type",
             {"a.cpp": "namespace {\nconstexpr int kTile = 64;\nstruct Row { int n; };\n}\n",
              "b.cpp": "namespace {\nconstexpr int kTile = 128;\nstruct Row { int m; };\n}\n"},
             ["'kTile'", "'Row'"]),
            ("overloads of one arity, a call may reach the other file's",
             {"a.cpp": anonymous, "b.cpp": anonymous.replace("int v", "double v")}, ["'Twice'"]),
            ("overloads of different arity, which no call confuses",
             {"a.cpp": anonymous, "b.cpp": anonymous.replace("int v)", "int v, int w)")}, []),
            ("functions of the library, defined in two files as overloads",
             {"a.cpp": "namespace kelm {\nvoid Fill(int v) {}\n}\n",
              "b.cpp": "namespace kelm {\nvoid Fill(double v) {}\n}\n"}, []),
            ("a library function and a file-local helper of its name and arity",
             {"a.cpp": "namespace kelm {\nvoid Fill(int v) {}\n}\n",
              "b.cpp": "namespace kelm {\nnamespace {\nvoid Fill(double v) {}\n}\n}\n"},
             ["'Fill'"]),
            ("helpers in different named namespaces",
             {"a.cpp": anonymous, "b.cpp": anonymous.replace("kelm", "dizov")}, []),
            ("destructors of nested classes and a using-declaration of a different arity",
             {"a.cpp": "kelm::A::Data::~Data() = default;\nusing x::Data;\n",
              "b.cpp": "kelm::B::Data::~Data() {}\n"}, []),
            ("files with kernels for other instruction sets compile alone",
             {"a.cpp": static, "b.cpp": "__attribute__((target(\"avx2\"))) void F() {}\n" + static},
             []),
            ("a macro left defined that another file uses",
             {"a.cpp": "#define TILE 64\nint a = TILE;\n", "b.cpp": "int TILE = 3;\n"},
             ["lib/x/a.cpp:1 leaves macro 'TILE' defined, and lib/x/b.cpp uses that name"]),
            ("a system header's macro set above an include, and the file's own macro",
             {"a.cpp": "#define _GNU_SOURCE\n#include <cmath>\n",
              "b.cpp": "#define VELMIO_B_ASAN 1\n#include <sanitizer/asan_interface.h>\n"},
             ["lib/x/a.cpp:1 defines '_GNU_SOURCE' above an #include"]),
        ]
        def library_clashes(files):
            with tempfile.TemporaryDirectory() as root:
                make_library(root, files)
                return unity_names.check(root)

        self.check_table(cases, library_clashes)

    def test_the_programs_rooms_share_batches(self):
        # One target and one test executable span app/frame, app/windows/..., and their batches
        # mix files of different rooms; the entry (app/main.cpp) compiles alone.
        helper = "namespace {\nint Twice(int v) { return 2 * v; }\n}\n"
        with tempfile.TemporaryDirectory() as root:
            files = {"app/main.cpp": helper, "app/frame/a.cpp": helper,
                     "app/windows/brush/b.cpp": helper, "tests/app/frame/a_test.cpp": helper,
                     "tests/app/windows/b_test.cpp": helper}
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
            os.makedirs(os.path.join(root, "cmake"))
            with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                f.write("set(VELMIO_UNITY_FOLDERS app)\nvelmio_tests(app velmio_app)\n")
            with open(os.path.join(root, "cmake", "velmio.cmake"), "w") as f:
                f.write("set(VELMIO_TEST_UNITY_ALONE)\n")
            messages = unity_names.check(root)
        self.assertEqual(len(messages), 2, messages)
        self.assertIn("app/frame/a.cpp:2 and app/windows/brush/b.cpp:2 both declare 'Twice'",
                      "\n".join(messages))
        self.assertIn("tests/app/frame/a_test.cpp:2 and tests/app/windows/b_test.cpp:2",
                      "\n".join(messages))

    def test_a_listed_file_is_not_checked(self):
        helper = "namespace {\nint Twice(int v) { return 2 * v; }\n}\n"
        files = {"a_test.cpp": helper, "b_test.cpp": helper}
        self.assertEqual(len(self.clashes(files)), 1)
        self.assertEqual(self.clashes(files, alone=["b_test.cpp"]), [])

    def test_command_fails_naming_both_files(self):
        helper = "namespace {\nconstexpr int kW = 4;\n}\n"
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"fill_test.cpp": helper, "grad_test.cpp": helper})
            run = subprocess.run([sys.executable, unity_names.__file__, root],
                                 capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 1)
            self.assertIn("tests/x/fill_test.cpp:2 and tests/x/grad_test.cpp:2 both declare 'kW'",
                          run.stderr)
            make_tree_ok = os.path.join(root, "tests", "x", "grad_test.cpp")
            with open(make_tree_ok, "w") as f:
                f.write(helper.replace("kW", "kGradW"))
            run = subprocess.run([sys.executable, unity_names.__file__, root],
                                 capture_output=True, text=True, timeout=60)
            self.assertEqual((run.returncode, run.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
