// Reading a printed PDF back with poppler's tools, as the tests of the
// printed output do.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// What a shell command writes on its standard output.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    return out;
}

// A word as pdftotext -bbox places it, in points from the page's top-left.
struct PdfWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The number in attribute name="..." of a tag; NaN when the tag has none.
inline double PdfWordAttribute(const std::string& tag, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    return at == std::string::npos ? NAN : std::strtod(tag.c_str() + at + key.size(), nullptr);
}

inline std::vector<PdfWord> PdfWords(const std::string& pdf, const std::string& pages = "")
{
    const std::string html = CommandOutput("pdftotext -bbox " + pages + " '" + pdf + "' -");
    std::vector<PdfWord> words;
    const std::string open = "<word ", close = "</word>";
    for (size_t pos = html.find(open); pos != std::string::npos; pos = html.find(open, pos)) {
        const size_t text = html.find('>', pos);
        const size_t end = text == std::string::npos ? text : html.find(close, text);
        if (end == std::string::npos)
            break;
        const std::string tag = html.substr(pos, text - pos);
        words.push_back({PdfWordAttribute(tag, "xMin"), PdfWordAttribute(tag, "yMin"), PdfWordAttribute(tag, "xMax"),
                         PdfWordAttribute(tag, "yMax"), html.substr(text + 1, end - text - 1)});
        pos = end + close.size();
    }
    return words;
}

// The pages as pdftotext -bbox gives them: each page's size in points and
// its words, in the order they were read.
struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

inline std::vector<PdfPage> PdfPages(const std::string& pdf, const std::string& pages = "")
{
    const std::string html = CommandOutput("pdftotext -bbox " + pages + " '" + pdf + "' - 2>/dev/null");
    std::vector<PdfPage> result;
    const std::string pageOpen = "<page ", wordOpen = "<word ", close = "</word>";
    for (size_t pos = html.find(pageOpen); pos != std::string::npos;) {
        const size_t tagEnd = html.find('>', pos);
        if (tagEnd == std::string::npos)
            break;
        const std::string tag = html.substr(pos, tagEnd - pos);
        PdfPage page;
        page.width = PdfWordAttribute(tag, "width");
        page.height = PdfWordAttribute(tag, "height");
        const size_t next = html.find(pageOpen, tagEnd);
        const std::string body = html.substr(tagEnd, next == std::string::npos ? next : next - tagEnd);
        for (size_t at = body.find(wordOpen); at != std::string::npos; at = body.find(wordOpen, at)) {
            const size_t text = body.find('>', at);
            const size_t end = text == std::string::npos ? text : body.find(close, text);
            if (end == std::string::npos)
                break;
            const std::string wordTag = body.substr(at, text - at);
            page.words.push_back({PdfWordAttribute(wordTag, "xMin"), PdfWordAttribute(wordTag, "yMin"),
                                  PdfWordAttribute(wordTag, "xMax"), PdfWordAttribute(wordTag, "yMax"),
                                  body.substr(text + 1, end - text - 1)});
            at = end + close.size();
        }
        result.push_back(std::move(page));
        pos = next;
    }
    return result;
}

// The value of one "Name:   value" line of a poppler report (pdfinfo,
// pdffonts); empty when absent.
inline std::string ReportField(const std::string& report, const std::string& name)
{
    const std::string key = name + ":";
    for (size_t line = 0; line < report.size();) {
        size_t next = report.find('\n', line);
        if (next == std::string::npos)
            next = report.size();
        if (report.compare(line, key.size(), key) == 0) {
            const size_t value = report.find_first_not_of(' ', line + key.size());
            return value < next ? report.substr(value, next - value) : std::string();
        }
        line = next + 1;
    }
    return {};
}

// The document's catalog as qpdf shows it ("<< /Pages 2 0 R /Type /Catalog
// ... >>"), found through the trailer's /Root; empty when it cannot be read.
inline std::string PdfCatalog(const std::string& pdf)
{
    const std::string trailer = CommandOutput("qpdf --show-object=trailer '" + pdf + "' 2>/dev/null");
    const size_t root = trailer.find("/Root ");
    if (root == std::string::npos)
        return {};
    const long nObject = std::strtol(trailer.c_str() + root + 6, nullptr, 10);
    return CommandOutput("qpdf --show-object=" + std::to_string(nObject) + " '" + pdf + "' 2>/dev/null");
}

// A page drawn by pdftoppm in gray, one byte a pixel (0 is black).
struct GrayPage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Page nPage of a PDF drawn at dpi pixels an inch, through the file
// prefix.pgm; empty when it cannot be drawn.
inline GrayPage RenderGray(const std::string& pdf, double dpi, const std::string& prefix, int nPage = 1)
{
    const std::string page = std::to_string(nPage);
    CommandOutput("pdftoppm -r " + std::to_string(dpi) + " -gray -f " + page + " -l " + page + " -singlefile '" + pdf +
                  "' '" + prefix + "'");
    GrayPage g;
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (!in || magic != "P5" || g.width <= 0 || g.height <= 0)
        return {};
    g.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}
