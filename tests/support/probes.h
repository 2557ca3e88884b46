// What a test needs of the machine beyond the program: a tool that must be
// installed and work here. Each probe tries the tool for real on something
// trivial and gives back one line naming what is missing, for the test's
// skip message, or "" when the machine has it.
#pragma once

#include <initializer_list>
#include <string>

namespace oztest {

// strace, and the ptrace it traces with.
std::string missingStrace();
// pdflatex with a LaTeX of 2020 or later, which makes a PDF of a minimal document.
std::string missingPdflatex();
// TeX Live's KOI8-R input encoding, koi8-r.def, where pdflatex looks for it.
std::string missingCyrillicLaTeX();
// pdftotext, which reads a PDF's text back.
std::string missingPdftotext();
// HTML Tidy.
std::string missingTidy();
// /usr/bin/python3 with python3-olefile, the independent compound-file reader.
std::string missingOlefile();

// The lines of what was missing, "; " between them, empty ones left out: a
// test that leaves out several checks skips with them all.
std::string joinMissing(std::initializer_list<std::string> lines);

// The first line of a tool's message, for a skip line; `fallback` when it said nothing.
std::string firstLine(const std::string& text, const std::string& fallback);

}  // namespace oztest
