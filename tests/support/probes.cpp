/*
 * Probes that each try one tool on something trivial and return a single skip line naming what is
 * missing, or an empty string when the tool works. Each probe looks the program up with
 * findProgram and runs it through run with a timeout. A failing status becomes a message built by
 * firstLine from what the tool printed. joinMissing then folds several probes' lines into one.
 */
#include "support/probes.h"

#include <fstream>

#include "support/run.h"

namespace oztest {

namespace {

// Appended to each not-installed message, so the skip line names the command that installs the
// test dependencies.
const char* kInstall = " (tools/deps.sh --test)";

// "" when `name` is in PATH and answers `versionFlag` with status 0.
std::string missingTool(const std::string& name, const std::string& versionFlag) {
    const std::string path = findProgram(name);
    if (path.empty()) return name + " is not installed" + kInstall;
    // A version query is the cheapest real run; any nonzero status counts as not working,
    // including 127 when the program cannot be started.
    auto r = run({path, versionFlag}, "", 60);
    // Standard error comes first in the searched text, so a tool that wrote to both streams is
    // reported by its error line.
    if (r.status != 0) return name + " does not run here: " + firstLine(r.err + r.out, "status " + std::to_string(r.status));
    return "";
}

}  // namespace

std::string joinMissing(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& line : lines)
        if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    return out;
}

std::string firstLine(const std::string& text, const std::string& fallback) {
    // Leading newlines are skipped, so "\n\nboom\nmore" gives "boom"; empty text, or text made
    // only of newlines, gives the fallback.
    size_t from = text.find_first_not_of("\n");
    if (from == std::string::npos) return fallback;
    // With no newline after `from`, find returns npos, and substr takes the rest of the text.
    return text.substr(from, text.find('\n', from) - from);
}

std::string missingStrace() {
    const std::string strace = findProgram("strace");
    if (strace.empty()) return std::string("strace is not installed") + kInstall;
    // A status of 42 can only come from the traced shell: strace's own
    // failures end in 1.
    auto r = run({strace, "-o", "/dev/null", "/bin/sh", "-c", "exit 42"}, "", 60);
    if (r.status != 42) return "strace cannot trace here: " + firstLine(r.err, "status " + std::to_string(r.status));
    return "";
}

std::string missingPdflatex() {
    const std::string pdflatex = findProgram("pdflatex");
    if (pdflatex.empty()) return std::string("pdflatex is not installed") + kInstall;
    TempDir tmp;
    std::ofstream(tmp.path() + "/probe.tex") << "\\documentclass{article}\n"
                                                "\\typeout{oz-latex-format \\fmtversion}\n"
                                                "\\begin{document}x\\end{document}\n";
    // Running in tmp puts probe.pdf and TeX's logs there, so they are removed with the directory.
    // nonstopmode with halt-on-error stops TeX from waiting for input on an error.
    auto r = run({pdflatex, "-interaction=nonstopmode", "-halt-on-error", "probe.tex"}, tmp.path(), 300);
    // A zero status without probe.pdf still counts as a failure.
    if (r.status != 0 || !exists(tmp.path() + "/probe.pdf")) {
        // TeX reports on standard output, its errors on lines that begin with '!'.
        size_t bang = r.out.find("\n!");
        // substr(bang + 1) starts at the '!' line itself, so firstLine reports the TeX error; with
        // no such line, standard error is used.
        const std::string why = bang == std::string::npos ? r.err : r.out.substr(bang + 1);
        return "pdflatex cannot compile a minimal document here: " +
               firstLine(why, "status " + std::to_string(r.status));
    }
    // The format's date: "2022-11-01" (earlier formats wrote "2017/04/15").
    const std::string mark = "oz-latex-format ";
    size_t at = r.out.find(mark);
    const std::string date = at == std::string::npos ? "" : r.out.substr(at + mark.size(), 10);
    // The year is compared as text, which orders four-digit years: "2017/04/15" fails and
    // "2022-11-01" passes. A missing mark leaves date empty, which fails as an unknown date.
    if (date.size() < 4 || date.substr(0, 4) < "2020")
        return "pdflatex's LaTeX is of " + (date.empty() ? std::string("an unknown date") : date) +
               "; 2020 or later is needed";
    return "";
}

std::string missingCyrillicLaTeX() {
    const std::string kpsewhich = findProgram("kpsewhich");
    if (kpsewhich.empty()) return std::string("kpsewhich is not installed") + kInstall;
    // Any nonzero status from the lookup is taken as the file not being found.
    if (run({kpsewhich, "koi8-r.def"}, "", 60).status != 0)
        return std::string("koi8-r.def is missing: texlive-lang-cyrillic is not installed") + kInstall;
    return "";
}

std::string missingPdftotext() { return missingTool("pdftotext", "-v"); }

std::string missingTidy() { return missingTool("tidy", "-v"); }

std::string missingOlefile() {
    // The interpreter is checked at this fixed path, not looked up in PATH.
    if (!exists("/usr/bin/python3")) return std::string("/usr/bin/python3 is not installed") + kInstall;
    // The import itself is the test; an import that fails ends python3 with a nonzero status.
    auto r = run({"/usr/bin/python3", "-c", "import olefile"}, "", 60);
    if (r.status != 0) return std::string("python3-olefile is not installed") + kInstall;
    return "";
}

}  // namespace oztest
