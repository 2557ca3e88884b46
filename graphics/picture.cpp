#include "graphics/picture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "storage/error.h"

namespace {
std::string emit(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string emit(const char* fmt, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}
}  // namespace

bool ozIsLaTeXConfig(const char* config) {
    return config && (std::strstr(config, "ozLaTeX.xml") || std::strstr(config, "ozCleanLaTeX.xml"));
}

std::string ozPrintGraphics(const char* config, int kind, int width, int height, const char* name) {
    if (ozIsLaTeXConfig(config))
        return emit("\n\\resizebox{%dpt}{%dpt}\t\t  {\\includegraphics{%s.eps}}\t\t  \n-- %#.2x graphic -- \n", width, height,
             name, kind);
    return emit("<img width=\"%d\" height=\"%d\" alt=\"%#.2x graphic\" src=\"%s\"><br>", width, height, kind, name);
}

std::string ozStrangeNoGraphicData(const char* config, int kind) {
    ozError(("Strange No Graphic Data in the 0x01/0x08 graphic\n"));
    if (ozIsLaTeXConfig(config))
        return emit("\n\\resizebox*{\\baselineskip}{!}{\\includegraphics{placeholder.eps}} \t\t  \n-- %#.2x graphic: "
             "StrangeNoGraphicData --",
             kind);
    return emit("<img alt=\"%#.2x graphic\" src=\"%s\"><br>", kind, "StrangeNoGraphicData");
}
