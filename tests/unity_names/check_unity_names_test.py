#!/usr/bin/env python3
"""The batch check on small planted sources: each case writes the sources of
one target into an empty folder, runs scripts/check-unity-names on them and
compares its findings with the expected ones."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-unity-names"


def clash(name, first, second):
    return f"'{name}' is defined at file scope in both {first} and {second};"


def opened(where, namespace):
    return f"{where}: 'using namespace {namespace};' at file scope"


# (case, {file: text}, the findings expected, each a fragment of its own line)
CASES = [
    (
        "a macro line without ';' before an unnamed namespace",
        {
            "First.cpp": '#include "First.h"\n'
                         "\n"
                         "IMPLEMENT_DYNCREATE(CFirst, CFolder)\n"
                         "\n"
                         "namespace\n"
                         "{\n"
                         "constexpr unsigned int IDS_ERROR = 4825;\n"
                         "} // namespace\n",
            "Second.cpp": "IMPLEMENT_DYNAMIC(CSecond,\n"
                          "                  CProcess)\n"
                          "namespace\n"
                          "{\n"
                          "constexpr unsigned int IDS_ERROR = 4825;\n"
                          "}\n",
        },
        [clash("IDS_ERROR", "First.cpp:7", "Second.cpp:5")],
    ),
    (
        "an attribute before a static",
        {
            "First.cpp": "[[maybe_unused]] static int Count() { return 1; }\n"
                         "[[maybe_unused]] constexpr int STEP = 1;\n",
            "Second.cpp": "[[maybe_unused]]\nstatic bool Count(int n)\n{\n    return n > 0;\n}\n"
                          "[[maybe_unused, deprecated(\"old\")]] static const int STEP = 2;\n",
        },
        [
            clash("Count", "First.cpp:1", "Second.cpp:2"),
            clash("STEP", "First.cpp:2", "Second.cpp:6"),
        ],
    ),
    (
        "file-scope constants outside an unnamed namespace",
        {
            "First.cpp": "IMPLEMENT_DYNCREATE(CFirst, CFolder)\n"
                         "constexpr int LIMIT = 3;\n"
                         'const char* const TITLE = "First";\n'
                         "const std::array<int, 2> STEPS{1, 2};\n",
            "Second.cpp": "const double LIMIT = 2.0;\n"
                          'static const char TITLE[] = "Second";\n'
                          "const std::vector<int> STEPS(4, 0);\n",
        },
        [
            clash("LIMIT", "First.cpp:2", "Second.cpp:1"),
            clash("TITLE", "First.cpp:3", "Second.cpp:2"),
            clash("STEPS", "First.cpp:4", "Second.cpp:3"),
        ],
    ),
    (
        "a using-directive after a macro line",
        {
            "Tree.h": "namespace tree\n{\nvoid Walk();\n}\n",
            "First.cpp": '#include "Tree.h"\n'
                         "\n"
                         "IMPLEMENT_DYNCREATE(CFirst, CTreeNode)\n"
                         "\n"
                         "using namespace tree;\n"
                         "using namespace std::chrono_literals;\n",
            "Second.cpp": "void Other() {}\n",
        },
        [opened("First.cpp:5", "tree")],
    ),
    (
        "classes, enums and their values at file scope",
        {
            "First.cpp": "struct Row\n{\n    int a;\n};\n"
                         "enum Colour\n{\n    RED,\n    GREEN = 2\n};\n"
                         "static const struct\n{\n    int a;\n} TABLE[] = {{1}, {2}};\n",
            "Second.cpp": "namespace\n{\nstruct Row\n{\n    double b;\n};\n"
                          "enum\n{\n    GREEN\n};\n"
                          "int TABLE[2];\n}\n",
        },
        [
            clash("Row", "First.cpp:1", "Second.cpp:3"),
            clash("GREEN", "First.cpp:8", "Second.cpp:9"),
            clash("TABLE", "First.cpp:13", "Second.cpp:11"),
        ],
    ),
    (
        "aliases naming two types or two namespaces",
        {
            "First.cpp": "namespace store = persist::files;\nusing Clock = std::chrono::steady_clock;\n",
            "Second.cpp": "namespace store = persist::cache;\n"
                          "typedef std::chrono::system_clock Clock;\n",
        },
        [
            clash("store", "First.cpp:1", "Second.cpp:1"),
            clash("Clock", "First.cpp:2", "Second.cpp:2"),
        ],
    ),
    (
        "comments, literals and #if branches hide no braces",
        {
            "First.cpp": "// an unmatched { in a comment, and a quote: \"\n"
                         "/* a } and a ' in a block\n   comment */\n"
                         'const char* const OPEN = "{ \\" }";\n'
                         'const char* const PATTERN = R"x(a "}" b\n'
                         '  { still the string)" )x";\n'
                         "constexpr char BRACE = '{';\n"
                         "constexpr char QUOTE = '\\'';\n"
                         "constexpr long BIG = 1'000'000;\n"
                         "#if 0\n"
                         "void Old() {\n"
                         "#else\n"
                         "void New() {\n"
                         "#endif\n"
                         "}\n"
                         "#define BODY(x) { x\n"
                         "static int Shared = 1;\n",
            "Second.cpp": "namespace\n{\nint Shared = 2;\n}\n",
        },
        [clash("Shared", "First.cpp:17", "Second.cpp:3")],
    ),
    (
        "names inside functions, classes and other namespaces, external and repeated ones",
        {
            "Tree.h": "namespace tree\n{\n}\n",
            "First.cpp": '#include "Tree.h"\n'
                         "IMPLEMENT_DYNCREATE(CFirst, CFolder)\n"
                         "namespace fs = std::filesystem;\n"
                         "using Ids = std::vector<int>;\n"
                         "using namespace std::chrono_literals;\n"
                         "struct Later;\n"
                         "struct Later* MakeLater() { return nullptr; }\n"
                         "extern const int SHARED_LIMIT;\n"
                         "const char* name = \"first\";\n"
                         "void Register(int id);\n"
                         "void Register(int id) { static int count = 0; }\n"
                         "int CFirst::Count() const\n{\n    constexpr int step = 1;\n    return step;\n}\n"
                         "CFirst::CFirst() : m_a{1}, m_b(2)\n{\n    struct Row { int a; };\n}\n"
                         "class CFirstView\n{\n    static constexpr int WIDTH = 3;\n};\n"
                         "enum class Mode\n{\n    ON\n};\n"
                         "namespace a\n{\nnamespace\n{\nint Helper() { return 1; }\n}\n}\n"
                         "TEST(FirstTest, Counts)\n{\n    using namespace tree;\n}\n",
            "Second.cpp": '#include "Tree.h"\n'
                          "Q_DECLARE_METATYPE(CSecond*)\n"
                          "namespace fs = std::filesystem;\n"
                          "using Ids = std::vector<int>;\n"
                          "struct Later;\n"
                          "struct Later* FindLater(int id) { return nullptr; }\n"
                          "extern const int SHARED_LIMIT;\n"
                          "void Register(double value) {}\n"
                          "int CSecond::Count() const\n{\n    constexpr int step = 2;\n    return step;\n}\n"
                          "CSecond::CSecond() : m_a{1}\n{\n    struct Row { double b; };\n}\n"
                          "class CSecondView\n{\n    static constexpr int WIDTH = 4;\n};\n"
                          "enum class Other\n{\n    ON\n};\n"
                          "namespace b\n{\nstatic int Helper() { return 2; }\n}\n"
                          "extern \"C\" int Entry() { return 0; }\n"
                          "TEST(SecondTest, Counts)\n{\n}\n",
        },
        [],
    ),
]


class CheckUnityNamesTest(unittest.TestCase):
    def test_planted_sources(self):
        for case, files, expected in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                for name, text in files.items():
                    (pathlib.Path(folder) / name).write_text(text)
                sources = sorted(name for name in files if name.endswith(".cpp"))
                run = subprocess.run(
                    [sys.executable, str(SCRIPT), "--sources", *sources],
                    cwd=folder, capture_output=True, text=True, check=False)
                lines = run.stderr.splitlines()
                findings = [line for line in lines if "finding(s)" not in line]
                self.assertEqual(run.returncode, 1 if expected else 0, run.stderr)
                self.assertEqual(len(findings), len(expected), run.stderr)
                for fragment in expected:
                    self.assertTrue(any(fragment in line for line in findings),
                                    f"{fragment!r} not in:\n{run.stderr}")


if __name__ == "__main__":
    unittest.main()
