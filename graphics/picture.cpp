#include "graphics/picture.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "storage/error.h"

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A LaTeX length for a picture side; a side without a size keeps its
// proportion to the other ("!").
std::string side(int points) { return points > 0 ? std::to_string(points) + "pt" : "!"; }

}  // namespace

namespace oz {

std::string percentEncodePath(const std::string& name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (unreserved(c) || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

std::string texFileName(const std::string& name) {
    // LaTeX trims spaces at the start of a file name, and TeX's file
    // search reads a "~" there as a home folder.
    std::string out = name.starts_with(' ') || name.starts_with('~') ? "./" : "";
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if ((std::isalnum(u) && u < 0x80) || c == '.' || c == '-' || c == '_' || c == '/') {
            out.push_back(c);
        } else if (c == ' ') {
            // Each space counts: spaces in a row are not merged into one.
            out += "\\space ";
        } else {
            // Every other byte as a character of catcode 12, made by LaTeX's
            // own generator only when the name is expanded: it reads the same
            // in any input encoding, inside any macro's argument, in a
            // definition (where a '#' would be a parameter), and whatever the
            // escape character (LaTeX expands file names with none).
            out += "\\csname char_generate:nn\\endcsname{" + std::to_string(u) + "}{12}";
        }
    }
    return out;
}

bool texCanOpen(const std::string& name) {
    // TeX drops double quotes from file names (they quote spaces), and its
    // file search replaces "$NAME" and "${NAME}" with a variable's value.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '"') return false;
        if (name[i] != '$' || i + 1 == name.size()) continue;
        auto next = static_cast<unsigned char>(name[i + 1]);
        if ((std::isalnum(next) && next < 0x80) || next == '_' || next == '{') return false;
    }
    return true;
}

}  // namespace oz

bool oz::isLaTeXConfig(const char* config) {
    return config && (std::strstr(config, "ozLaTeX.xml") || std::strstr(config, "ozCleanLaTeX.xml"));
}

std::string ozPrintGraphics(const char* config, int kind, int width, int height, const std::string& name) {
    if (oz::isLaTeXConfig(config)) {
        std::string w = side(width), h = side(height);
        if (width <= 0 && height <= 0) w = h = "\\baselineskip";
        return format("\n\\resizebox{%s}{%s}\t\t  {\\includegraphics{%s}}\t\t  \n-- %#.2x graphic -- \n", w.c_str(),
                      h.c_str(), oz::texFileName(name).c_str(), kind);
    }
    return format("<img width=\"%d\" height=\"%d\" alt=\"%#.2x graphic\" src=\"%s\"><br>", width, height, kind,
                  oz::percentEncodePath(name).c_str());
}

namespace oz {

std::string latexEmptyFrame(int kind, int width, int height) {
    std::string w = side(width), h = side(height);
    if (width <= 0 && height <= 0) w = h = "\\baselineskip";
    return format("\n\\resizebox{%s}{%s}\t\t  {\\fbox{\\phantom{?}}}\t\t  \n-- %#.2x graphic -- \n", w.c_str(), h.c_str(),
                  kind);
}

}  // namespace oz

std::string ozStrangeNoGraphicData(const char* config, int kind) {
    ozError(("Strange No Graphic Data in the 0x01/0x08 graphic\n"));
    return oz::placeholderMarkup(config, kind);
}

std::string oz::placeholderMarkup(const char* config, int kind) {
    if (oz::isLaTeXConfig(config))
        return format(
            "\n\\resizebox*{\\baselineskip}{!}{\\includegraphics{placeholder.eps}} \t\t  \n-- %#.2x graphic: "
            "StrangeNoGraphicData --",
            kind);
    return format("<img alt=\"%#.2x graphic\" src=\"%s\"><br>", kind, "StrangeNoGraphicData");
}
